// SPDX-License-Identifier: GPL-3.0-or-later
#include "IbuttonProcedure.h"

#include "link/ReplyParsing.h"
#include "link/Requests.h"
#include "link/Terminal.h"
#include "records/TestCatalog.h"

namespace kv3 {

IbuttonResult IbuttonProcedure::run()
{
    m_result = IbuttonResult{};
    {
        const auto session = m_terminal.open();
        session->onReply([this](const Reply& reply) { handle(reply); });
        changed();
        const ByteBuffer request =
            ibuttonRequest(session->outputReportLength(), session->GetReportID(kRequestReportCount));
        // The request goes out between setting the time-out and showing the prompt.
        m_prompt.ask(kPromptText, kKeyWait);
        session->write(request);
        m_prompt.wait();
    }
    return m_result;
}

void IbuttonProcedure::handle(const Reply& reply)
{
    // The key reader's replies have no shape of their own; the other readers' do, and
    // one of those arriving late (a card still on the RFID reader) is not a key.
    if (isCardReadReply(reply.bytes) || isTrackReply(reply.bytes))
        return;
    ++m_result.replies;
    m_prompt.closeAfter(kKeyReadClose);
    m_result.label = reply.dump();
    m_result.replyMs = reply.replyMs;
    // The count is bounded by the bytes read, so the dump and the key never reach past them.
    m_result.key = QByteArray(reinterpret_cast<const char*>(reply.bytes.data()), reply.count);
    changed();
}

} // namespace kv3

namespace kv3 {

const QString& IbuttonResult::test()
{
    return step::kIbutton;
}

ReaderResult IbuttonResult::reading() const
{
    ReaderResult result{test()};
    const QString hex = QString::fromLatin1(key.toHex().toUpper());
    if (replies > 0)
        result.readings += textReading(reading::kKey, hex);
    result.readings += numberReading(reading::kReplies, replies);
    if (replyMs)
        result.readings += numberReading(reading::kReply, *replyMs);
    result.passed = passed();
    result.failure = reason::noReply();
    result.logNames = {QStringLiteral("IButton")};
    result.labels = {label};
    result.fields = {
        {QStringLiteral("label"), label}, {QStringLiteral("key"), hex}, {QStringLiteral("replies"), replies}};
    return result;
}

} // namespace kv3

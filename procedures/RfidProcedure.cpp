// SPDX-License-Identifier: GPL-3.0-or-later
#include "RfidProcedure.h"

#include "link/ReplyParsing.h"
#include "link/Requests.h"
#include "link/Terminal.h"
#include "records/TestCatalog.h"

namespace kv3 {

RfidResult RfidProcedure::run()
{
    m_result = RfidResult{};
    {
        const auto session = m_terminal.open();
        session->onReply([this](const Reply& reply) { handle(reply); });
        changed();
        const ByteBuffer request =
            rfidRequest(session->outputReportLength(), session->GetReportID(kRequestReportCount));
        for (int attempt = kAttempts; attempt > 0; --attempt) {
            m_cardRead = false;
            m_prompt.ask(kPromptText, kWait);
            m_prompt.wait();
            session->write(request);
            ++m_result.requests;
            if (m_cardRead)
                break;
        }
    } // the check-in may still hand over a reply the reading holds
    return m_result;
}

void RfidProcedure::handle(const Reply& reply)
{
    // A late swipe is the stripe reader's, not a failure of this one.
    if (isTrackReply(reply.bytes))
        return;
    ++m_result.replies;
    if (!isCardReadReply(reply.bytes)) {
        m_result.label = kFailResult;
        m_result.number.reset();
        m_result.replyMs.reset();
        m_prompt.closeAfter(kFailureClose);
        changed();
        return;
    }
    m_prompt.tell(kCardReadText);
    m_cardRead = true;
    m_prompt.closeAfter(kCardReadClose);
    m_result.label = cardText(reply.bytes);
    m_result.number = cardNumber(reply.bytes);
    m_result.replyMs = reply.replyMs;
    for (size_t j = 0; j < m_result.bytes.size(); ++j)
        m_result.bytes[j] = reply.bytes[3 + j];
    changed();
}

} // namespace kv3

namespace kv3 {

const QString& RfidResult::test()
{
    return step::kRfid;
}

ReaderResult RfidResult::reading() const
{
    ReaderResult result{test()};
    const QString card =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), 4).toHex().toUpper());
    if (number) {
        result.readings += textReading(reading::kCard, card);
        result.readings += numberReading(reading::kNumber, *number);
    }
    result.readings += numberReading(reading::kRequests, requests);
    result.readings += numberReading(reading::kReplies, replies);
    if (replyMs)
        result.readings += numberReading(reading::kReply, *replyMs);
    result.passed = passed();
    result.failure = label == kFailResult ? reason::noCardFound() : reason::noCardRead();
    result.logNames = {QStringLiteral("RFID卡号")};
    result.labels = {label};
    result.fields = {{QStringLiteral("label"), label},
                     {QStringLiteral("card"), number ? QJsonValue(card) : QJsonValue()},
                     {QStringLiteral("number"), number ? QJsonValue(*number) : QJsonValue()},
                     {QStringLiteral("requests"), requests},
                     {QStringLiteral("replies"), replies}};
    return result;
}

} // namespace kv3

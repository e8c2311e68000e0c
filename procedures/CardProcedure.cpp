// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardProcedure.h"

#include "link/ReplyParsing.h"
#include "link/Requests.h"
#include "link/Terminal.h"
#include "records/TestCatalog.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace kv3 {

CardResult CardProcedure::run()
{
    m_result = CardResult{};
    {
        const auto session = m_terminal.open();
        changed();
        ByteBuffer request = trackRequest(session->outputReportLength(),
                                          session->GetReportID(kRequestReportCount), kTrackMask[0]);
        session->onReply([this](const Reply& reply) { handle(reply); });
        for (int pass = 0; pass < 3; ++pass) {
            nCard = pass;
            if (pass > 0)
                setTrackMask(request, kTrackMask[pass]);
            session->write(request);
            m_prompt.ask(pass == 0 ? kFirstSwipe : kNextSwipe, kSwipeWait);
            m_prompt.wait();
            // A reply that came as the prompt closed still counts for this pass.
            QCoreApplication::processEvents();
        }
    } // the check-in may still hand over a reply, for the last track
    return m_result;
}

void CardProcedure::handle(const Reply& reply)
{
    if (isTraceOnlyTrackReply(reply.bytes))
        return;
    ++m_result.replies;
    m_prompt.closeAfter(kTrackReadClose);
    if (nCard < 0 || nCard > 2)
        return;
    m_prompt.tell(QStringLiteral("磁轨%1读取...").arg(nCard + 1));
    m_result.tracks[nCard] = trackText(reply.bytes, reply.count);
    m_result.replyMs = reply.replyMs;
    changed();
}

} // namespace kv3

namespace kv3 {

const QString& CardResult::test()
{
    return step::kCard;
}

ReaderResult CardResult::reading() const
{
    ReaderResult result{test()};
    QStringList missing;
    QJsonArray shown, read;
    for (int i = 0; i < 3; ++i) {
        if (trackRead(i))
            result.readings += textReading(reading::track(i), tracks[i]);
        else if (missing.isEmpty())
            result.failedAt = reading::track(i);
        if (!trackRead(i))
            missing += QString::number(i + 1);
        result.logNames += QStringLiteral("磁轨%1").arg(i + 1);
        result.labels += tracks[i];
        shown.append(tracks[i]);
        read.append(trackRead(i));
    }
    result.readings += numberReading(reading::kReplies, replies);
    if (replyMs)
        result.readings += numberReading(reading::kReply, *replyMs);
    result.passed = passed();
    result.failure = reason::tracksNotRead(missing.join(QStringLiteral(", ")));
    result.fields = {{QStringLiteral("tracks"), shown},
                     {QStringLiteral("read"), read},
                     {QStringLiteral("replies"), replies}};
    return result;
}

} // namespace kv3

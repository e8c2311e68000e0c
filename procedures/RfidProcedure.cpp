// SPDX-License-Identifier: GPL-3.0-or-later
#include "RfidProcedure.h"

#include "link/ReplyParsing.h"
#include "link/Requests.h"
#include "link/Terminal.h"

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

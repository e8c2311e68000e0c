// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalSession.h"

#include "ReplyTrace.h"
#include "TerminalLink.h"
#include "hid/HidController.h"
#include "hid/HidDevice.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kv3 {

QString Reply::dump() const
{
    return hexDump(bytes.data(), count);
}

TerminalSession::TerminalSession(hid::HidController& controller, hid::HidDevice* device,
                                 std::function<void(const QString&)> trace)
    : m_controller(controller), m_device(device), m_trace(std::move(trace)),
      m_outputLength(device->Caps().OutputReportByteLength),
      m_inputLength(device->Caps().InputReportByteLength), m_outputCaps(GetValueCaps(*device, hid::Output)),
      m_inputCaps(GetValueCaps(*device, hid::Input))
{
}

TerminalSession::~TerminalSession()
{
    m_controller.CheckIn(m_device);
}

uint8_t TerminalSession::GetReportID(int32_t outLength) const
{
    return kv3::GetReportID(m_outputCaps, outLength);
}

int TerminalSession::GetReportIDLen(uint8_t reportId) const
{
    return boundedReportCount(kv3::GetReportIDLen(m_inputCaps, reportId), m_inputLength);
}

void TerminalSession::onReply(ReplyHandler handler)
{
    // The reading buffer holds InputReportByteLength - 1 bytes after the report ID.
    const size_t available = m_inputLength > 0 ? m_inputLength - 1u : 0u;
    m_device->setOnData([this, handler = std::move(handler),
                         available](hid::HidDevice& device, uint8_t reportId, const uint8_t* data, uint16_t) {
        Reply reply{reportId, ReplyBytes(data, available), GetReportIDLen(reportId)};
        if (m_trace)
            m_trace(traceEntry(dateTimeText(), reportId, reply.count, reply.dump()));
        // Compared with the time the write began: an answer cannot be read before
        // its request went out, whereas a leftover can be read just before and be
        // handed over only in the wait that follows the write.
        const auto readAt = device.reportReadAt();
        if (m_requestsAt.empty() || readAt < m_requestsAt.front())
            return;
        const auto answered = std::prev(std::upper_bound(m_requestsAt.cbegin(), m_requestsAt.cend(), readAt));
        // To a hundredth of a millisecond: finer is the clock's noise, not the terminal's.
        reply.replyMs =
            std::round(std::chrono::duration<double, std::milli>(readAt - *answered).count() * 100) / 100;
        handler(reply);
    });
}

void TerminalSession::write(const ByteBuffer& report)
{
    m_requestsAt.push_back(std::chrono::steady_clock::now());
    uint32_t written = 0;
    m_device->WriteFile(report.data(), static_cast<uint32_t>(report.size()), written);
}

} // namespace kv3

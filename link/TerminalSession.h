// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal endpoint lent to one test: checked out when the session is made and
// checked back in when it ends, on every path. The report layout is read once, at
// the start, so that replies arrive ready to read.
#pragma once

#include "ByteBuffer.h"
#include "ReplyParsing.h"
#include "hid/HidTypes.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace hid {
class HidController;
class HidDevice;
} // namespace hid

namespace kv3 {

// One input report as a test reads it: bytes counts from the first byte after the
// report ID (bytes past the reading buffer read as 0x00, and the view lives only
// during the handler call); count is the report count of its ID, bounded by that buffer.
struct Reply
{
    uint8_t reportId = 0;
    ReplyBytes bytes{nullptr, 0};
    int count = 0;
    // From the start of the latest request written before the reply was read to its
    // reading, in milliseconds: the terminal's answer time for the request it answers.
    double replyMs = 0;

    // "AB " per counted byte, "\r\n" after every eighth, as the report log shows it.
    QString dump() const;
};

using ReplyHandler = std::function<void(const Reply& reply)>;

class TerminalSession
{
public:
    TerminalSession(hid::HidController& controller, hid::HidDevice* device,
                    std::function<void(const QString&)> trace);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    uint16_t outputReportLength() const { return m_outputLength; }
    // The report ID of the first output item with this report count (kRequestReportCount,
    // kDisplayTextReportCount), 0 when there is none.
    uint8_t GetReportID(int32_t outLength) const;
    // The report count of the first input item with this report ID, bounded by what the
    // reading buffer holds after the ID; 0 when there is none.
    int GetReportIDLen(uint8_t reportId) const;

    // Replies go to handler on the main thread, each traced first. Reading starts now.
    // A reply read off the terminal before this session wrote its first request
    // answers somebody else's (an earlier test's last request, say): it is traced, but
    // the handler never sees it.
    void onReply(ReplyHandler handler);
    // One output report. A failed write is not looked at: it shows as a reply that
    // does not come.
    void write(const ByteBuffer& report);

private:
    hid::HidController& m_controller;
    hid::HidDevice* m_device;
    std::function<void(const QString&)> m_trace;
    uint16_t m_outputLength = 0;
    uint16_t m_inputLength = 0;
    std::vector<hid::ValueCaps> m_outputCaps;
    std::vector<hid::ValueCaps> m_inputCaps;
    // When each write began, in order (a test writes a few requests at most).
    std::vector<std::chrono::steady_clock::time_point> m_requestsAt;
};

} // namespace kv3

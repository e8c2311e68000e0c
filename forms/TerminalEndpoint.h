// The terminal endpoint for the length of one test: looked up and checked out when
// made, checked back in when it goes, on every path.
#pragma once

#include "hid/HidController.h"
#include "link/ByteBuffer.h"

#include <cstdint>

class TerminalEndpoint
{
public:
    // Throws Kv3Error("没有发现设备") when the terminal is not there.
    explicit TerminalEndpoint(hid::HidController& controller);
    ~TerminalEndpoint();
    TerminalEndpoint(const TerminalEndpoint&) = delete;
    TerminalEndpoint& operator=(const TerminalEndpoint&) = delete;

    hid::HidDevice& device() { return *m_device; }
    hid::HidDevice* operator->() { return m_device; }

    uint16_t outputReportLength() const { return m_device->Caps().OutputReportByteLength; }
    // The report ID of the output report with this report count, 0 when there is none.
    uint8_t reportIdForCount(int32_t count);
    // One output report. A failed write is not looked at: it shows as a reply that
    // does not come.
    void write(const kv3::ByteBuffer& report);

private:
    hid::HidController& m_controller;
    hid::HidDevice* m_device = nullptr;
};

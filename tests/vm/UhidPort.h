// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal as a uhid device: the kernel's HID core sees it as a USB device
// without a USB parent, so its product string is the name given at creation.
#pragma once

#include "DevicePort.h"

#include <string>

namespace vmterminal {

class UhidPort : public DevicePort
{
public:
    // Opens /dev/uhid; throws std::runtime_error when it cannot. serial: the uniq the
    // kernel shows as HID_UNIQ, the terminal's serial number string (empty: none).
    UhidPort(std::string name, Report descriptor, std::string serial = {});
    ~UhidPort() override;
    UhidPort(const UhidPort&) = delete;
    UhidPort& operator=(const UhidPort&) = delete;

    void plug() override;
    void unplug() override;
    bool plugged() const override { return m_plugged; }
    int pollFd() const override { return m_fd; }
    short pollEvents() const override;
    void service(short revents, std::vector<Report>& received) override;
    void send(const Report& report) override;

private:
    int m_fd = -1;
    bool m_plugged = false;
    std::string m_name;
    std::string m_serial;
    Report m_descriptor;
};

} // namespace vmterminal

// SPDX-License-Identifier: GPL-3.0-or-later
// One way of showing the terminal to the kernel. Plugged in, the kernel sees the
// terminal's vendor and product IDs, product string and report descriptor; its output
// reports come in through pollFd() and input reports go back through send().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vmterminal {

using Report = std::vector<uint8_t>; // byte 0 is the report ID

class DevicePort
{
public:
    virtual ~DevicePort() = default;

    // Throws std::runtime_error with the system's reason when the kernel refuses.
    virtual void plug() = 0;
    // As a cable pulled: whatever was still to be sent is lost.
    virtual void unplug() = 0;
    virtual bool plugged() const = 0;

    // What to wait on with poll(), -1 for nothing, and the events wanted on it.
    virtual int pollFd() const = 0;
    virtual short pollEvents() const = 0;
    // Handles what poll() reported on pollFd() and appends every output report that
    // came in. Returns without waiting when nothing more is there.
    virtual void service(short revents, std::vector<Report>& received) = 0;
    // An input report for the host; it goes when the host takes it.
    virtual void send(const Report& report) = 0;
    // Whether a new hidraw node ("hidraw3") may be this port's, by where it sits: two
    // terminals can share a serial number, never a place. Every node may be by default.
    virtual bool mayOwnNode(const std::string& /*node*/) const { return true; }
};

} // namespace vmterminal

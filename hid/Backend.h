// SPDX-License-Identifier: GPL-3.0-or-later
// The narrow interface between the HID layer and one platform source of devices:
// the kernel's hidraw nodes, Windows' HID class (SetupAPI and hid.dll), the simulated
// terminal.
#pragma once

#include "DescriptorParser.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hid {

// What a backend knows about one HID interface without opening it.
struct DeviceIdentity
{
    std::string key; // stable while the device is present, e.g. "/dev/hidraw3"
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::u16string productName; // up to the first NUL, at most 254 code units
    bool productNameReadable = false;
    std::vector<uint8_t> reportDescriptor; // empty when it cannot be read
    // Where the device is plugged in, the same for a fixture's cable whatever node the
    // device gets: the USB port path ("1-2.3"), else what the device says of its place
    // (uhid's phys); empty when nothing tells.
    std::string portPath;
    // The USB serial number string (a uhid device's uniq); empty when it has none.
    std::u16string serialNumber;
    // Where the system parses the descriptor itself (Windows), its figures, taken in
    // place of parsing reportDescriptor.
    std::optional<ReportLayout> systemLayout;
};

// An open device. read() and write() move one whole report; byte 0 is the report ID.
class DeviceChannel
{
public:
    virtual ~DeviceChannel() = default;
    // Descriptor to wait on with poll(): readable when a report is waiting;
    // POLLHUP or POLLERR when the device went away. -1 on Windows, which has no such
    // descriptor: there read() itself waits for the next report and cancelRead() ends
    // that wait (ReadWait.h hides the difference from the reading thread).
    virtual int pollFd() const = 0;
    // Any thread: makes a read() that waits, or the next one, return -1 with ECANCELED.
    // Only the Windows channels wait in read(), so only they need it.
    virtual void cancelRead() {}
    // Reads one report into buf (at most len bytes). Returns the byte count,
    // 0 at end of stream, -1 with errno set on failure. Never called unless poll() said readable.
    virtual ssize_t read(uint8_t* buf, size_t len) = 0;
    // Writes one output report synchronously. True when the whole report was taken.
    virtual bool write(const uint8_t* report, size_t len) = 0;
};

class Backend
{
public:
    virtual ~Backend() = default;
    // Every HID interface present now, in a stable order.
    virtual std::vector<DeviceIdentity> enumerate() = 0;
    // Opens the device for reading and writing, for this process alone; nullptr, with
    // errno telling why, when that is not allowed, it is gone, or another process has
    // it open through a backend of this tool (EBUSY).
    virtual std::unique_ptr<DeviceChannel> open(const DeviceIdentity& device) = 0;
    // Starts watching for arrivals and removals. onChange runs on the thread that
    // runs the Qt event loop of the caller (the main thread), once per notice.
    virtual void startWatching(std::function<void()> onChange) = 0;
    // Who else has the device checked out, as "program (process N)", without opening
    // it; empty when nobody does or the system cannot tell. open() refuses such a
    // device with EBUSY.
    virtual std::string holderOf(const DeviceIdentity&) { return {}; }
};

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal as a real USB device: a HID function of a USB gadget made through
// configfs, bound to the first USB device controller (dummy_hcd in the guest). The
// host side takes the same path as with the terminal on a bench PC: USB core,
// usbhid, hidraw. The product string is the USB device's own.
#pragma once

#include "DevicePort.h"

#include <deque>
#include <filesystem>
#include <string>

namespace vmterminal {

struct UsbStrings
{
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
};

class GadgetPort : public DevicePort
{
public:
    // Makes the gadget under configfsRoot (e.g. /sys/kernel/config/usb_gadget/kv3),
    // to be bound to the udc-th USB device controller in name order (dummy_hcd with
    // num=2 gives two, each with a host bus of its own); reportLength is the longest
    // report in bytes, ID included. Throws std::runtime_error when configfs refuses.
    // The gadget's folders are taken down again when it ends.
    GadgetPort(std::filesystem::path configfsRoot, UsbStrings strings, const Report& descriptor,
               size_t reportLength, unsigned udc = 0);
    ~GadgetPort() override;
    GadgetPort(const GadgetPort&) = delete;
    GadgetPort& operator=(const GadgetPort&) = delete;

    void plug() override;
    void unplug() override;
    bool plugged() const override { return m_fd >= 0; }
    int pollFd() const override { return m_fd; }
    short pollEvents() const override;
    void service(short revents, std::vector<Report>& received) override;
    void send(const Report& report) override;
    // A node of a USB device on the host bus of this gadget's controller.
    bool mayOwnNode(const std::string& node) const override;

private:
    void sendWaiting();
    void removeFolders() noexcept;

    std::filesystem::path m_root;
    unsigned m_udc;
    int m_fd = -1;                 // /dev/hidgN while bound
    std::deque<Report> m_outgoing; // input reports the host has not polled yet
};

} // namespace vmterminal

// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-vm-terminal: plays the KV3 terminal inside the guest of scripts/vm-test, on
// /dev/uhid or as a USB gadget on the guest's USB device controller.
//
//   kv3-vm-terminal uhid CONTROL_FIFO [SERIAL [NAME]]
//   kv3-vm-terminal usb CONTROL_FIFO [SERIAL [UDC]]   (configfs at /sys/kernel/config)
//
// SERIAL is the terminal's serial number string (uhid: its uniq; USB: default 0001);
// NAME the uhid device's name in place of the terminal's product string, for a device
// that is no terminal;
// UDC the index of the USB device controller to bind to (default 0), so that two
// terminals can play in one guest.
//   kv3-vm-terminal descriptor            the report descriptor's bytes on standard output
//
// See TerminalDevice.h for the commands. Built static, so that the guest needs no
// libraries for it.
#include "GadgetPort.h"
#include "SystemError.h"
#include "TerminalDevice.h"
#include "UhidPort.h"
#include "sim/Kv3Descriptor.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The names the terminal gives itself on USB; uhid has only one name, which the
// kernel reports as HID_NAME, so it gets the product string alone.
constexpr const char* kManufacturer = "Maker";
constexpr const char* kProduct = "RAZAZURORAV-2";
constexpr const char* kGadgets = "/sys/kernel/config/usb_gadget/";

int usage()
{
    std::fputs("usage: kv3-vm-terminal uhid CONTROL_FIFO [SERIAL [NAME]]\n"
               "       kv3-vm-terminal usb CONTROL_FIFO [SERIAL [UDC]]\n"
               "       kv3-vm-terminal descriptor\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace vmterminal;
    const hid::TerminalLayout layout;
    const Report descriptor = hid::kv3TerminalDescriptor(layout);
    if (argc == 2 && std::strcmp(argv[1], "descriptor") == 0)
        return std::fwrite(descriptor.data(), 1, descriptor.size(), stdout) == descriptor.size() ? 0 : 1;
    const bool uhid = argc >= 2 && std::strcmp(argv[1], "uhid") == 0;
    const bool usb = argc >= 2 && std::strcmp(argv[1], "usb") == 0;
    if (!(uhid && argc >= 3 && argc <= 5) && !(usb && argc >= 3 && argc <= 5))
        return usage();
    try {
        std::unique_ptr<DevicePort> port;
        std::string serial = argc >= 4 ? argv[3] : "";
        if (uhid) {
            port = std::make_unique<UhidPort>(argc >= 5 ? argv[4] : kProduct, descriptor, serial);
        } else {
            if (serial.empty())
                serial = "0001";
            const unsigned udc = argc >= 5 ? static_cast<unsigned>(std::stoul(argv[4])) : 0;
            // A gadget folder per terminal: two may share a serial number, never a controller.
            const std::string gadget = std::string(kGadgets) + "kv3-" + serial + "-" + std::to_string(udc);
            port = std::make_unique<GadgetPort>(gadget, UsbStrings{kManufacturer, kProduct, serial},
                                                descriptor, layout.inputReportLength(), udc);
        }
        // Read-write, so that the FIFO never reads as ended between two writers.
        const int control = ::open(argv[2], O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (control < 0)
            throw systemError(argv[2]);
        TerminalDevice device(std::move(port), layout.inputReportLength(), control, serial);
        return device.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kv3-vm-terminal: %s\n", error.what());
        return 1;
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backend: the HID class through SetupAPI, identity and layout through
// hid.dll (the system's own descriptor parser), device arrival and removal through
// WM_DEVICECHANGE on a message-only window of the watching thread.
#pragma once

#include "Backend.h"

#include <functional>
#include <memory>

namespace hid {

class WindowsBackend : public Backend
{
public:
    WindowsBackend();
    ~WindowsBackend() override;

    // Every present interface of the HID class, in SetupAPI's order; key is the
    // interface's device path; the port path is the USB device's location path, the
    // serial number its string as HidD_GetSerialNumberString gives it. One that does
    // not open even for queries is left out.
    std::vector<DeviceIdentity> enumerate() override;
    // Opens key for overlapped reading and writing and marks it checked out for this
    // process (a named mutex); nullptr with EACCES when another program holds it
    // exclusively or access is denied, EBUSY when another process of this tool has it
    // checked out, ENODEV when it is gone. Who holds it is not told (holderOf: empty).
    std::unique_ptr<DeviceChannel> open(const DeviceIdentity& device) override;
    // A second call replaces the first watch.
    void startWatching(std::function<void()> onChange) override;

private:
    class Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace hid

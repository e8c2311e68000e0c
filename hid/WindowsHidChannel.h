// SPDX-License-Identifier: GPL-3.0-or-later
// An open Windows HID device as a DeviceChannel: overlapped reads that cancelRead()
// ends at once, whole output reports through WriteFile. Windows always puts the
// report ID first, 0 for a device without numbered reports, as the channel contract wants.
#pragma once

#include "Backend.h"

#include <windows.h>

namespace hid {

class WindowsHidChannel : public DeviceChannel
{
public:
    // Takes ownership of device, opened with FILE_FLAG_OVERLAPPED, and of checkedOut,
    // the mutex that this thread holds while the device is checked out (or nullptr),
    // released when the channel goes.
    explicit WindowsHidChannel(HANDLE device, HANDLE checkedOut = nullptr);
    ~WindowsHidChannel() override;
    WindowsHidChannel(const WindowsHidChannel&) = delete;
    WindowsHidChannel& operator=(const WindowsHidChannel&) = delete;

    int pollFd() const override { return -1; }
    // Waits for the next input report. -1 with ECANCELED after cancelRead(), with
    // ENODEV when the device is gone.
    ssize_t read(uint8_t* buf, size_t len) override;
    bool write(const uint8_t* report, size_t len) override;
    void cancelRead() override;

private:
    HANDLE m_device;
    HANDLE m_readDone;  // the overlapped read's event
    HANDLE m_writeDone; // the overlapped write's event
    HANDLE m_cancel;    // manual reset: once set, every wait ends
    HANDLE m_checkedOut;
};

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
// An open hidraw node as a DeviceChannel: one report per read and per write, with
// byte 0 always the report ID, whatever the kernel does for unnumbered reports.
#pragma once

#include "Backend.h"

#include <cstdint>
#include <span>

namespace hid {

// True when the descriptor declares a Report ID item anywhere, i.e. the device
// sends and expects numbered reports. Stops quietly at a truncated item.
bool descriptorUsesReportIds(std::span<const uint8_t> descriptor);

class HidrawChannel : public DeviceChannel
{
public:
    // Takes ownership of fd (opened non-blocking). numberedReports: see descriptorUsesReportIds.
    HidrawChannel(int fd, bool numberedReports);
    ~HidrawChannel() override;
    HidrawChannel(const HidrawChannel&) = delete;
    HidrawChannel& operator=(const HidrawChannel&) = delete;

    int pollFd() const override { return m_fd; }
    // For a device without numbered reports the kernel hands over the report data
    // alone, so a 0 ID byte is put in front and the count includes it. A gone device
    // gives -1 with ENODEV or EIO (real node) or 0 (end of stream); -1 with EAGAIN
    // when nothing was waiting after all.
    ssize_t read(uint8_t* buf, size_t len) override;
    // The report goes to the kernel as it is, ID byte included even when it is 0:
    // the hidraw write contract wants the report number first and the USB HID
    // driver drops a 0 ID itself before the report goes on the wire.
    bool write(const uint8_t* report, size_t len) override;

private:
    int m_fd;
    bool m_numbered;
};

} // namespace hid

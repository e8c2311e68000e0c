// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidrawChannel.h"

#include "DescriptorItems.h"

#include <cerrno>
#include <unistd.h>

namespace hid {

bool descriptorUsesReportIds(std::span<const uint8_t> descriptor)
{
    // Item by item: a data byte of another item may well hold 0x85. A Report ID item
    // cut short by the end still says the device numbers its reports.
    DescriptorItemReader reader(descriptor);
    DescriptorItem item;
    while (reader.next(item))
        if (!item.isLong && item.type == GlobalItem && item.tag == TagReportId)
            return true;
    return false;
}

HidrawChannel::HidrawChannel(int fd, bool numberedReports) : m_fd(fd), m_numbered(numberedReports)
{
}

HidrawChannel::~HidrawChannel()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ssize_t HidrawChannel::read(uint8_t* buf, size_t len)
{
    if (len == 0)
        return 0;
    const size_t offset = m_numbered ? 0 : 1;
    if (!m_numbered)
        buf[0] = 0;
    ssize_t n;
    do {
        n = ::read(m_fd, buf + offset, len - offset);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return n;
    return n + static_cast<ssize_t>(offset);
}

bool HidrawChannel::write(const uint8_t* report, size_t len)
{
    ssize_t n;
    do {
        n = ::write(m_fd, report, len);
    } while (n < 0 && errno == EINTR);
    return n >= 0 && static_cast<size_t>(n) == len;
}

} // namespace hid

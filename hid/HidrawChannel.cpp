#include "HidrawChannel.h"

#include <cerrno>
#include <unistd.h>

namespace hid {

namespace {
constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr uint8_t kReportIdTagMask = 0xFC; // tag and type bits, size bits cleared
constexpr uint8_t kReportIdTag = 0x84;     // global item, tag 8
} // namespace

bool descriptorUsesReportIds(std::span<const uint8_t> descriptor)
{
    // Walk item by item: a data byte of another item may well hold 0x85.
    size_t pos = 0;
    while (pos < descriptor.size()) {
        const uint8_t prefix = descriptor[pos];
        if (prefix == kLongItemPrefix) {
            if (pos + 1 >= descriptor.size())
                return false;
            pos += 3 + descriptor[pos + 1];
            continue;
        }
        static constexpr size_t kDataSize[] = {0, 1, 2, 4};
        if ((prefix & kReportIdTagMask) == kReportIdTag)
            return true;
        pos += 1 + kDataSize[prefix & 0x03];
    }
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

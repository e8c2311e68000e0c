#include "PairBackend.h"

#include "sim/Kv3Descriptor.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

namespace {

class PairChannel final : public hid::DeviceChannel
{
public:
    explicit PairChannel(int fd) : m_fd(fd) {}
    ~PairChannel() override { ::close(m_fd); }

    int pollFd() const override { return m_fd; }
    ssize_t read(uint8_t* buf, size_t len) override { return ::recv(m_fd, buf, len, 0); }
    bool write(const uint8_t* report, size_t len) override
    {
        return len > 0 && ::send(m_fd, report, len, MSG_NOSIGNAL) == static_cast<ssize_t>(len);
    }

private:
    int m_fd;
};

} // namespace

PairBackend::PairBackend()
{
    m_identity.key = "bench:kv3";
    m_identity.vendorId = hid::kKv3VendorId;
    m_identity.productId = hid::kKv3ProductId;
    m_identity.productName = hid::kKv3ProductName;
    m_identity.productNameReadable = true;
    m_identity.reportDescriptor = hid::kv3TerminalDescriptor();
}

PairBackend::~PairBackend()
{
    if (const int fd = m_peer.exchange(-1); fd >= 0)
        ::close(fd);
}

std::unique_ptr<hid::DeviceChannel> PairBackend::open(const hid::DeviceIdentity& /*device*/)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    if (const int old = m_peer.exchange(ends[1]); old >= 0)
        ::close(old);
    return std::make_unique<PairChannel>(ends[0]);
}

bool PairBackend::send(const uint8_t* report, size_t length)
{
    const int fd = m_peer.load();
    return fd >= 0 && ::send(fd, report, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

} // namespace bench

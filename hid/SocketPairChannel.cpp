#include "SocketPairChannel.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace hid {

std::unique_ptr<SocketPairChannel> SocketPairChannel::create(int& peerFd)
{
    peerFd = -1;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    peerFd = ends[1];
    return std::make_unique<SocketPairChannel>(ends[0]);
}

SocketPairChannel::~SocketPairChannel()
{
    ::close(m_fd);
}

ssize_t SocketPairChannel::read(uint8_t* buf, size_t len)
{
    ssize_t n;
    do
        n = ::recv(m_fd, buf, len, 0);
    while (n < 0 && errno == EINTR);
    return n;
}

bool SocketPairChannel::write(const uint8_t* report, size_t len)
{
    if (len == 0)
        return false;
    ssize_t n;
    do
        n = ::send(m_fd, report, len, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(len);
}

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacketPair.h"

#include <cerrno>
#include <sys/socket.h>

namespace sim::packets {

bool packetPair(int ends[2])
{
    // SOCK_SEQPACKET keeps every report whole, as a hidraw node does, and reports the
    // far end's hang-up as POLLHUP.
    return ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) == 0;
}

ssize_t receive(int fd, uint8_t* buf, size_t len, bool wait)
{
    ssize_t n;
    do
        n = ::recv(fd, buf, len, wait ? 0 : MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t send(int fd, const uint8_t* data, size_t len, bool wait)
{
    ssize_t n;
    do
        n = ::send(fd, data, len, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
    while (n < 0 && errno == EINTR);
    return n;
}

void hangUp(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace sim::packets

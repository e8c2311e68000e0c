#include "SimIo.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace hid::simio {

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

void close(int fd)
{
    ::close(fd);
}

int makeWakeCounter()
{
    return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

void signal(int wakeFd)
{
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
}

void drain(int wakeFd)
{
    uint64_t count;
    [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
}

int poll(PollFd* fds, size_t count, std::optional<std::chrono::steady_clock::duration> timeout)
{
    std::vector<pollfd> native(count);
    for (size_t i = 0; i < count; ++i)
        native[i] = {fds[i].fd, static_cast<short>((fds[i].events & kReadable) ? POLLIN : 0), 0};
    timespec limit{};
    if (timeout) {
        using namespace std::chrono;
        const auto d = std::max(*timeout, steady_clock::duration::zero());
        const auto secs = duration_cast<seconds>(d);
        limit = {static_cast<time_t>(secs.count()),
                 static_cast<long>(duration_cast<nanoseconds>(d - secs).count())};
    }
    const int ready = ::ppoll(native.data(), native.size(), timeout ? &limit : nullptr, nullptr);
    if (ready < 0)
        return ready;
    for (size_t i = 0; i < count; ++i) {
        const short r = native[i].revents;
        fds[i].revents = static_cast<short>(((r & POLLIN) ? kReadable : 0) | ((r & POLLHUP) ? kHangUp : 0) |
                                            ((r & (POLLERR | POLLNVAL)) ? kError : 0));
    }
    return ready;
}

} // namespace hid::simio

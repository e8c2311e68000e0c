// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaitIo.h"

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace hid::waitio {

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

void close(int fd)
{
    ::close(fd);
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

} // namespace hid::waitio

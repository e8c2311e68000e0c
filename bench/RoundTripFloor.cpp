// SPDX-License-Identifier: GPL-3.0-or-later
// The floor: what the kernel and the terminal take, with nothing of ours between.
#include "RoundTrip.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace roundtrip {

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error systemFailure(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

Samples floorRoundTrips(const Plan& plan)
{
    const int fd = ::open(plan.node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw systemFailure(plan.node);
    std::vector<uint8_t> reply(std::max<size_t>(plan.inputReportLength, 1));
    Samples samples;
    try {
        for (int i = 0; i < plan.samples; ++i) {
            std::this_thread::sleep_for(plan.idle);
            const Clock::time_point start = Clock::now();
            if (::write(fd, plan.request.data(), plan.request.size()) !=
                static_cast<ssize_t>(plan.request.size()))
                throw systemFailure("write");
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(plan.replyTimeout.count()));
            if (ready <= 0 || !(p.revents & POLLIN))
                throw std::runtime_error("floor: no reply");
            if (::read(fd, reply.data(), reply.size()) <= 0)
                throw systemFailure("read");
            samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return samples;
}

} // namespace roundtrip

// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of one RFID run: only what a run needs of the kernel and the terminal,
// with bare system calls and nothing of ours. The node opened, the request written and
// its reply read, the prompt's wait and the wait after the card read (as poll()
// timeouts), the second request written, the node closed. Less the two waits, it is
// what any program pays for such a run in the same guest.
#include "RoundTrip.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace roundtrip {

namespace {

using Clock = std::chrono::steady_clock;

// poll() with nothing to wait for, ended by its time-out alone.
void waitFor(std::chrono::milliseconds wait)
{
    ::poll(nullptr, 0, static_cast<int>(wait.count()));
}

void runOnce(const Plan& plan, const RunWaits& waits, std::vector<uint8_t>& reply)
{
    const int fd = ::open(plan.node.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(plan.node + ": " + std::strerror(errno));
    const auto fail = [fd](const std::string& what) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        return std::runtime_error("run floor: " + what + ": " + why);
    };
    const auto size = static_cast<ssize_t>(plan.request.size());
    if (::write(fd, plan.request.data(), plan.request.size()) != size)
        throw fail("write");
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(plan.replyTimeout.count())) <= 0 || !(p.revents & POLLIN))
        throw fail("no reply");
    if (::read(fd, reply.data(), reply.size()) <= 0)
        throw fail("read");
    waitFor(waits.prompt);
    waitFor(waits.afterRead);
    if (::write(fd, plan.request.data(), plan.request.size()) != size)
        throw fail("second write");
    ::close(fd);
}

} // namespace

Samples floorRuns(const Plan& plan, const RunWaits& waits)
{
    std::vector<uint8_t> reply(std::max<size_t>(plan.inputReportLength, 1));
    const double waitsMs = std::chrono::duration<double, std::milli>(waits.prompt + waits.afterRead).count();
    Samples beyond;
    for (int i = 0; i < plan.samples; ++i) {
        const Clock::time_point start = Clock::now();
        runOnce(plan, waits, reply);
        beyond.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() - waitsMs);
    }
    return beyond;
}

} // namespace roundtrip

// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a reading thread: what a run needs and nothing more. A second thread
// parked in poll() reads the reply and hands it to the main thread, which waits in
// poll() on an eventfd as an event loop does, and takes it under a mutex while the
// reading thread waits for it to be taken. Beside the one-thread floor this is the
// cost of the hand-over itself, without Qt and without the tool's code.
#include "RoundTrip.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace roundtrip {

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error systemFailure(const std::string& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Closes its descriptor on every way out.
struct Fd
{
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

} // namespace

OneCpu::OneCpu(bool pin) : m_pinned(pin)
{
    if (!m_pinned)
        return;
    static_assert(sizeof(cpu_set_t) <= sizeof m_saved);
    auto* saved = reinterpret_cast<cpu_set_t*>(m_saved);
    pthread_getaffinity_np(pthread_self(), sizeof(cpu_set_t), saved);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

OneCpu::~OneCpu()
{
    if (m_pinned)
        pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), reinterpret_cast<cpu_set_t*>(m_saved));
}

namespace {

} // namespace

Samples floorHandOffRoundTrips(const Plan& plan, Placement placement)
{
    Fd node(::open(plan.node.c_str(), O_RDWR | O_CLOEXEC));
    if (node.fd < 0)
        throw systemFailure(plan.node);
    Fd wake(::eventfd(0, EFD_CLOEXEC));
    Fd stop(::eventfd(0, EFD_CLOEXEC));
    if (wake.fd < 0 || stop.fd < 0)
        throw systemFailure("eventfd");
    const OneCpu pinned(placement == Placement::OneCpu); // the reading thread, made below, inherits it

    std::mutex mutex;
    std::condition_variable taken;
    bool holding = false;
    bool failed = false;
    std::thread reader([&] {
        std::vector<uint8_t> reply(std::max<size_t>(plan.inputReportLength, 1));
        for (;;) {
            pollfd p[2] = {{node.fd, POLLIN, 0}, {stop.fd, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno == EINTR)
                continue;
            if (p[1].revents || !(p[0].revents & POLLIN) || ::read(node.fd, reply.data(), reply.size()) <= 0)
                break;
            std::unique_lock lock(mutex);
            holding = true;
            const uint64_t one = 1;
            if (::write(wake.fd, &one, sizeof one) != sizeof one)
                break;
            taken.wait(lock, [&] { return !holding; });
        }
        std::lock_guard lock(mutex);
        failed = true;
    });
    // The reading thread moved to the processor the main thread is on before each request.
    const auto followMainThread = [&] {
        if (placement != Placement::ReaderFollows)
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(sched_getcpu(), &set);
        pthread_setaffinity_np(reader.native_handle(), sizeof set, &set);
    };

    Samples samples;
    std::string error;
    for (int i = 0; i < plan.samples && error.empty(); ++i) {
        std::this_thread::sleep_for(plan.idle);
        const Clock::time_point start = Clock::now();
        followMainThread();
        if (::write(node.fd, plan.request.data(), plan.request.size()) !=
            static_cast<ssize_t>(plan.request.size())) {
            error = std::string("write: ") + std::strerror(errno);
            break;
        }
        pollfd p{wake.fd, POLLIN, 0};
        uint64_t count = 0;
        if (::poll(&p, 1, static_cast<int>(plan.replyTimeout.count())) <= 0 ||
            ::read(wake.fd, &count, sizeof count) != sizeof count) {
            error = "floor with a reading thread: no reply";
            break;
        }
        {
            std::lock_guard lock(mutex);
            if (failed) {
                error = "floor with a reading thread: the reading thread ended";
                break;
            }
            holding = false;
        }
        taken.notify_one();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stop.fd, &one, sizeof one);
    {
        std::lock_guard lock(mutex);
        holding = false;
    }
    taken.notify_one();
    reader.join();
    if (!error.empty())
        throw std::runtime_error(error);
    return samples;
}

} // namespace roundtrip

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scheduler.h"

#include "SystemError.h"

#include <algorithm>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace vmterminal {

Scheduler::Scheduler() : m_fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (m_fd < 0)
        throw systemError("timerfd");
}

Scheduler::~Scheduler()
{
    ::close(m_fd);
}

void Scheduler::after(std::chrono::milliseconds delay, std::function<void()> action)
{
    m_actions.emplace(Clock::now() + delay, std::move(action));
    arm();
}

void Scheduler::clear()
{
    m_actions.clear();
    arm();
}

void Scheduler::runDue()
{
    uint64_t expirations;
    while (::read(m_fd, &expirations, sizeof expirations) > 0) {
    }
    // An action may schedule or clear others, so take one at a time.
    while (!m_actions.empty() && m_actions.begin()->first <= Clock::now()) {
        const auto action = std::move(m_actions.begin()->second);
        m_actions.erase(m_actions.begin());
        action();
    }
    arm();
}

void Scheduler::arm()
{
    itimerspec spec{};
    if (!m_actions.empty()) {
        // steady_clock is CLOCK_MONOTONIC on Linux. A zero time would disarm the timer.
        const auto due = m_actions.begin()->first.time_since_epoch();
        const auto ns =
            std::max<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(due).count(), 1);
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    }
    if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0)
        throw systemError("timerfd_settime");
}

} // namespace vmterminal

// SPDX-License-Identifier: GPL-3.0-or-later
// Actions due at a later time, behind one timerfd that poll() waits on with the
// device and the control channel: nothing sleeps.
#pragma once

#include <chrono>
#include <functional>
#include <map>

namespace vmterminal {

class Scheduler
{
public:
    using Clock = std::chrono::steady_clock;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    int pollFd() const { return m_fd; }
    void after(std::chrono::milliseconds delay, std::function<void()> action);
    void clear();
    // Runs every action that is due; call when pollFd() is readable.
    void runDue();

private:
    void arm();

    int m_fd;
    std::multimap<Clock::time_point, std::function<void()>> m_actions;
};

} // namespace vmterminal

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PromptTimer.h"

#include "procedures/TimeScale.h"

PromptTimer::PromptTimer(uint32_t intervalMs, QObject* parent) : QObject(parent)
{
    // A coarse timer may fire 5 % late; the reply handlers' 100 ms must stay about 100 ms.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PromptTimer::fire);
    setInterval(intervalMs);
}

void PromptTimer::setInterval(uint32_t ms)
{
    m_interval = ms;
    m_period = std::chrono::milliseconds(kv3::scaledMilliseconds(ms));
    m_nextFiring = Clock::now() + m_period;
    arm();
}

std::chrono::milliseconds PromptTimer::timeLeft() const
{
    if (m_period.count() == 0)
        return std::chrono::milliseconds(0);
    const Clock::time_point now = Clock::now();
    Clock::time_point next = m_nextFiring;
    if (next <= now) // firings passed over while hidden
        next += m_period * ((now - next) / m_period + 1);
    return std::chrono::ceil<std::chrono::milliseconds>(next - now);
}

void PromptTimer::setWindowShown(bool shown)
{
    m_windowShown = shown;
    arm();
}

void PromptTimer::arm()
{
    if (!m_windowShown || m_period.count() == 0) {
        m_timer.stop();
        return;
    }
    const Clock::time_point now = Clock::now();
    if (m_nextFiring <= now)
        m_nextFiring += m_period * ((now - m_nextFiring) / m_period + 1);
    // Rounded up: a firing may come late, never early.
    m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(m_nextFiring - now));
}

void PromptTimer::fire()
{
    // The next countdown starts at once; the handler may close the window or set a new
    // interval, and either takes over from here.
    m_nextFiring += m_period;
    arm();
    emit OnTimer(this);
}

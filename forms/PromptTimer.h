// SPDX-License-Identifier: GPL-3.0-or-later
// The prompt window's periodic timer. Its countdown runs from the window's creation,
// shown or hidden, and every setting of the interval restarts it, even to the value it
// already has: a reply handler that sets the same short time-out twice moves the end of
// the wait each time. A firing has an effect only while the window is shown, so while
// it is hidden no system timer runs at all: a 1 ms interval left behind by a reply
// costs nothing between tests. The first firing after the window is shown is the one
// the countdown gives, counted from the last setting. The test time scale is applied
// when the interval is set.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>

class PromptTimer : public QObject
{
    Q_OBJECT
public:
    // The countdown starts at once, as the window's timer does from its creation.
    explicit PromptTimer(uint32_t intervalMs, QObject* parent = nullptr);

    uint32_t Interval() const { return m_interval; }
    // Real time until the next firing of the countdown; 0 with the timer stopped.
    std::chrono::milliseconds timeLeft() const;
    // Restarts the countdown: the next firing comes one interval after this call.
    // 0 stops the timer until a non-zero interval is set.
    void setInterval(uint32_t ms);
    void setInterval(std::chrono::milliseconds interval)
    {
        setInterval(static_cast<uint32_t>(interval.count()));
    }

    // Whether the window is shown: OnTimer is emitted only while it is.
    void setWindowShown(bool shown);

signals:
    void OnTimer(QObject* Sender);

private:
    using Clock = std::chrono::steady_clock;

    // Starts the system timer for the next firing of the countdown, while the window is
    // shown; firings that fell while it was hidden are passed over, as they had no effect.
    void arm();
    void fire();

    QTimer m_timer;
    uint32_t m_interval = 0;
    std::chrono::milliseconds m_period{0}; // the interval at the time scale of its setting
    Clock::time_point m_nextFiring;
    bool m_windowShown = false;
};

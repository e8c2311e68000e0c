// The prompt window's periodic timer, running from its creation whether the window is
// shown or not. Every setting of the interval restarts the countdown, even to the value
// it already has: a reply handler that sets the same short time-out twice moves the end
// of the wait each time. The test time scale is applied when the interval is set.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>

class PromptTimer : public QObject
{
    Q_OBJECT
public:
    // Starts running at once, as the window's timer does from its creation.
    explicit PromptTimer(uint32_t intervalMs, QObject* parent = nullptr);

    uint32_t Interval() const { return m_interval; }
    // Restarts the countdown: the next firing comes one interval after this call.
    // 0 stops the timer until a non-zero interval is set.
    void setInterval(uint32_t ms);
    void setInterval(std::chrono::milliseconds interval) { setInterval(static_cast<uint32_t>(interval.count())); }

signals:
    void OnTimer(QObject* Sender);

private:
    QTimer m_timer;
    uint32_t m_interval = 0;
};

#include "PromptTimer.h"

#include "TimeScale.h"

PromptTimer::PromptTimer(uint32_t intervalMs, QObject* parent) : QObject(parent)
{
    // A coarse timer may fire 5 % late; the reply handlers' 100 ms must stay about 100 ms.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { emit OnTimer(this); });
    setInterval(intervalMs);
}

void PromptTimer::setInterval(uint32_t ms)
{
    m_interval = ms;
    if (ms == 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(kv3::scaledMilliseconds(ms));
}

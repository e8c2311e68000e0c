// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopPrompt.h"

#include "TimeScale.h"

#include <QEventLoop>

namespace kv3 {

LoopPrompt::LoopPrompt()
{
    // The handlers' 100 ms must stay about 100 ms.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
}

void LoopPrompt::ask(const QString& text, std::chrono::milliseconds interval)
{
    tell(text);
    restart(interval);
}

void LoopPrompt::closeAfter(std::chrono::milliseconds interval)
{
    restart(interval);
}

void LoopPrompt::tell(const QString& text)
{
    m_text = text;
    if (onText)
        onText(text);
}

void LoopPrompt::restart(std::chrono::milliseconds interval)
{
    m_interval = interval;
    m_since.start();
    // An interruption ends the wait now, whatever a reply asks for.
    if (!m_waiting || m_interrupted)
        return;
    if (m_interval.count() > 0)
        m_timer.start(timeLeft());
    else
        m_timer.stop();
}

std::chrono::milliseconds LoopPrompt::timeLeft() const
{
    // The countdown repeats, so one that ran out outside a wait ends the next wait
    // at its next round, as a periodic timer would.
    const auto real =
        std::chrono::milliseconds(scaledMilliseconds(static_cast<uint32_t>(m_interval.count())));
    if (real.count() <= 0)
        return real;
    const auto elapsed = std::chrono::milliseconds(m_since.isValid() ? m_since.elapsed() : 0);
    return real - elapsed % real;
}

void LoopPrompt::wait()
{
    QEventLoop loop;
    const auto connection = QObject::connect(&m_timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (m_interrupted)
        throw Interrupted{};
    m_waiting = true;
    if (onWait)
        onWait(true);
    // An interval of 0 never ends the wait by itself: only interrupt() does.
    if (m_interval.count() > 0)
        m_timer.start(timeLeft());
    loop.exec();
    m_timer.stop();
    m_waiting = false;
    QObject::disconnect(connection);
    if (onWait)
        onWait(false);
    if (m_interrupted)
        throw Interrupted{};
}

void LoopPrompt::interrupt()
{
    m_interrupted = true;
    if (m_waiting)
        m_timer.start(0);
}

} // namespace kv3

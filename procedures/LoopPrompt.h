// SPDX-License-Identifier: GPL-3.0-or-later
// A prompt without a window: it waits in a local event loop, so replies and timers
// run during the wait just as in the window's modal prompt. The station runner and
// the procedure tests use it; a listener may show each text as it is set.
#pragma once

#include "Prompt.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>

namespace kv3 {

class LoopPrompt : public Prompt
{
public:
    LoopPrompt();

    void ask(const QString& text, std::chrono::milliseconds interval) override;
    void closeAfter(std::chrono::milliseconds interval) override;
    void tell(const QString& text) override;
    void wait() override;

    // Ends the wait under way now, and every later one at once, with Interrupted
    // (Ctrl+C in the station runner).
    void interrupt();
    bool interrupted() const { return m_interrupted; }

    const QString& text() const { return m_text; }
    // Real time until the countdown runs out next.
    std::chrono::milliseconds timeLeft() const;
    std::chrono::milliseconds interval() const { return m_interval; }

    // Runs when the text changes, when a wait starts (true) and when it ends (false).
    std::function<void(const QString& text)> onText;
    std::function<void(bool waiting)> onWait;

private:
    void restart(std::chrono::milliseconds interval);

    QString m_text;
    std::chrono::milliseconds m_interval{0};
    QElapsedTimer m_since; // the countdown's start
    QTimer m_timer;        // runs only during a wait
    bool m_waiting = false;
    bool m_interrupted = false;
};

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsolePrompt.h"

#include <unistd.h>

namespace station {

ConsolePrompt::ConsolePrompt(std::FILE* out) : m_out(out), m_interactive(isatty(fileno(out)) == 1)
{
    m_countdown.setInterval(100);
    QObject::connect(&m_countdown, &QTimer::timeout, [this] { showLine(false); });
    onText = [this](const QString&) {
        if (m_waiting)
            showLine(false);
    };
    onWait = [this](bool waiting) {
        m_waiting = waiting;
        if (waiting) {
            showLine(false);
            if (m_interactive)
                m_countdown.start();
        } else {
            m_countdown.stop();
            showLine(true);
        }
    };
}

void ConsolePrompt::showLine(bool final)
{
    const QByteArray text = this->text().toUtf8();
    const double left = timeLeft().count() / 1000.0;
    if (!m_interactive) {
        // One line when the wait starts and one for each new text during it.
        if (!final)
            std::fprintf(m_out, "%s (%.1f s)\n", text.constData(), left);
        std::fflush(m_out);
        return;
    }
    if (final)
        std::fprintf(m_out, "\r\033[K%s\n", text.constData());
    else
        std::fprintf(m_out, "\r\033[K%s %4.1f s", text.constData(), left);
    std::fflush(m_out);
}

} // namespace station

// SPDX-License-Identifier: GPL-3.0-or-later
// The prompt on a terminal: each text on standard error with the time left. On an
// interactive terminal the line counts down in place; otherwise (a log, a pipe) each
// wait and each new text gets one line.
#pragma once

#include "procedures/LoopPrompt.h"

#include <QTimer>
#include <cstdio>

namespace station {

class ConsolePrompt : public kv3::LoopPrompt
{
public:
    explicit ConsolePrompt(std::FILE* out);

private:
    void showLine(bool final);

    std::FILE* m_out;
    bool m_interactive;
    bool m_waiting = false;
    QTimer m_countdown;
};

} // namespace station

// SPDX-License-Identifier: GPL-3.0-or-later
// The customer display test: one display frame with a line of text; nothing is
// waited for.
#pragma once

#include <QString>

namespace kv3 {

class Terminal;

class DisplayProcedure
{
public:
    explicit DisplayProcedure(Terminal& terminal) : m_terminal(terminal) {}

    // Sends the line (trimmed, in GBK, cut to fit the output report); an empty line
    // clears the display. Throws Kv3Error when the terminal is not there.
    void run(const QString& line);

private:
    Terminal& m_terminal;
};

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// What the three reader tests share: the terminal and the prompt they run against, the
// result they build up reply by reply, and the listener that follows it.
#pragma once

#include "Prompt.h"

#include <functional>

namespace kv3 {

class Terminal;

template <class ResultType> class ReaderProcedure
{
public:
    using Result = ResultType;

    ReaderProcedure(Terminal& terminal, Prompt& prompt) : m_terminal(terminal), m_prompt(prompt) {}

    // Runs once whenever the result changes: when the test starts and with each reply.
    std::function<void(const ResultType&)> onChange;

protected:
    void changed()
    {
        if (onChange)
            onChange(m_result);
    }

    Terminal& m_terminal;
    Prompt& m_prompt;
    ResultType m_result;
};

} // namespace kv3

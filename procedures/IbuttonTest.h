// The iButton test: one request, one prompt of 5 s; the reply's bytes are the result.
#pragma once

#include "Prompt.h"
#include "Results.h"

#include <functional>

namespace kv3 {

class Terminal;
struct Reply;

class IbuttonTest
{
public:
    static constexpr std::chrono::milliseconds kKeyWait{5000};
    static constexpr std::chrono::milliseconds kKeyReadClose{100};
    inline static const QString kPromptText = QStringLiteral("读IButton信息");

    IbuttonTest(Terminal& terminal, Prompt& prompt) : m_terminal(terminal), m_prompt(prompt) {}

    std::function<void(const IbuttonResult&)> onChange;

    // Throws Kv3Error when the terminal is not there; then nothing has changed.
    IbuttonResult run();

private:
    void handle(const Reply& reply);
    void changed();

    Terminal& m_terminal;
    Prompt& m_prompt;
    IbuttonResult m_result;
};

} // namespace kv3

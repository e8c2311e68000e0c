// The RFID card test: up to nine prompts of 1.2 s, the request written after each
// one closes, until a card-read reply comes.
#pragma once

#include "Prompt.h"
#include "Results.h"

#include <functional>

namespace kv3 {

class Terminal;
struct Reply;

class RfidTest
{
public:
    static constexpr int kAttempts = 9;
    static constexpr std::chrono::milliseconds kWait{1200};
    static constexpr std::chrono::milliseconds kCardReadClose{100};
    static constexpr std::chrono::milliseconds kFailureClose{1};
    inline static const QString kPromptText = QStringLiteral("RFID请刷卡...");
    inline static const QString kCardReadText = QStringLiteral("OK");

    RfidTest(Terminal& terminal, Prompt& prompt) : m_terminal(terminal), m_prompt(prompt) {}

    // Runs once whenever the result changes: when the test starts and with each reply.
    std::function<void(const RfidResult&)> onChange;

    // Throws Kv3Error when the terminal is not there; then nothing has changed.
    RfidResult run();

private:
    void handle(const Reply& reply);
    void changed();

    Terminal& m_terminal;
    Prompt& m_prompt;
    RfidResult m_result;
    bool m_cardRead = false; // during the current wait
};

} // namespace kv3

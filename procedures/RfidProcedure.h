// SPDX-License-Identifier: GPL-3.0-or-later
// The RFID card test: up to nine prompts of 1.2 s, the request written after each
// one closes, until a card-read reply comes.
#pragma once

#include "ReaderProcedure.h"
#include "Results.h"

namespace kv3 {

struct Reply;

class RfidProcedure : public ReaderProcedure<RfidResult>
{
public:
    static constexpr int kAttempts = 9;
    static constexpr std::chrono::milliseconds kWait{1200};
    static constexpr std::chrono::milliseconds kCardReadClose{100};
    static constexpr std::chrono::milliseconds kFailureClose{1};
    inline static const QString kPromptText = QStringLiteral("RFID请刷卡...");
    inline static const QString kCardReadText = QStringLiteral("OK");

    using ReaderProcedure::ReaderProcedure;

    // Throws Kv3Error when the terminal is not there; then nothing has changed.
    RfidResult run();

private:
    void handle(const Reply& reply);

    bool m_cardRead = false; // during the current wait
};

} // namespace kv3

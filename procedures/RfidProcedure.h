// SPDX-License-Identifier: GPL-3.0-or-later
// The RFID card test: up to nine prompts of 1.2 s, the request written after each
// one closes, until a card-read reply comes.
#pragma once

#include "ReaderProcedure.h"
#include "Results.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace kv3 {

struct Reply;

struct RfidResult
{
    QString label = kNoResult;     // "9A,12,34,56,\r\n-1710082986", "Fail" or kNoResult
    std::optional<int32_t> number; // the card number the label shows, if it shows one
    std::array<uint8_t, 4> bytes{};
    int requests = 0; // requests written
    int replies = 0;  // replies handled
    // The answer time of the reply that read the card (Reply::replyMs), while it counts.
    std::optional<double> replyMs;

    static const QString& test();
    // A card number was read (and no later failure reply replaced it).
    bool passed() const { return number.has_value(); }
    ReaderResult reading() const;
};

class RfidProcedure : public ReaderProcedure<RfidResult>
{
public:
    static constexpr int kAttempts = 9;
    static constexpr std::chrono::milliseconds kWait{1200};
    static constexpr std::chrono::milliseconds kCardReadClose{100};
    static constexpr std::chrono::milliseconds kFailureClose{1};
    inline static const QString kPromptText = QStringLiteral("RFID请刷卡...");
    inline static const QString kCardReadText = QStringLiteral("OK");
    // The automatic test's log line before it, and the station runner's help of it.
    inline static const QString kLogTitle = QStringLiteral("RFID读取>>");
    inline static const QStringList kHelp{
        QStringLiteral("reads a contactless card (up to nine prompts of 1.2 s); passes"),
        QStringLiteral("with a card number")};

    using ReaderProcedure::ReaderProcedure;

    // Throws Kv3Error when the terminal is not there; then nothing has changed.
    RfidResult run();

private:
    void handle(const Reply& reply);

    bool m_cardRead = false; // during the current wait
};

} // namespace kv3

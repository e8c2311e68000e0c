// SPDX-License-Identifier: GPL-3.0-or-later
// What each test leaves behind, as values: the texts its result labels show and what
// happened. The pass rules of the station runner and the automatic test's counters
// are stated here, once.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace kv3 {

// A result label before a reply has set it.
inline const QString kNoResult = QStringLiteral("XXXXXXXXXX");
inline const QString kFailResult = QStringLiteral("Fail");

struct RfidResult
{
    QString label = kNoResult;     // "9A,12,34,56,\r\n-1710082986", "Fail" or kNoResult
    std::optional<int32_t> number; // the card number the label shows, if it shows one
    std::array<uint8_t, 4> bytes{};
    int requests = 0; // requests written
    int replies = 0;  // replies handled
    // The answer time of the reply that read the card (Reply::replyMs), while it counts.
    std::optional<double> replyMs;

    // A card number was read (and no later failure reply replaced it).
    bool passed() const { return number.has_value(); }
};

struct CardResult
{
    std::array<QString, 3> tracks{kNoResult, kNoResult, kNoResult}; // the three track labels
    int replies = 0;
    std::optional<double> replyMs; // the answer time of the last track's reply

    // The track's label holds the text of a reply long enough to read (it may be empty).
    bool trackRead(int track) const { return tracks[track] != kNoResult && tracks[track] != kFailResult; }
    // All three tracks were read.
    bool passed() const { return trackRead(0) && trackRead(1) && trackRead(2); }
};

struct IbuttonResult
{
    QString label = kNoResult; // the hex dump of the last reply
    QByteArray key;            // the counted bytes of the last reply
    int replies = 0;
    std::optional<double> replyMs; // the answer time of the last reply

    bool passed() const { return replies > 0; }
};

} // namespace kv3

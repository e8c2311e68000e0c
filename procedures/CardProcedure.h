// SPDX-License-Identifier: GPL-3.0-or-later
// The magnetic stripe card test: three passes, one swipe per track, each with its
// own track request and a prompt of 11 s.
#pragma once

#include "ReaderProcedure.h"
#include "Results.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace kv3 {

struct Reply;

struct CardResult
{
    std::array<QString, 3> tracks{kNoResult, kNoResult, kNoResult}; // the three track labels
    int replies = 0;
    std::optional<double> replyMs; // the answer time of the last track's reply

    static const QString& test();
    // The track's label holds the text of a reply long enough to read (it may be empty).
    bool trackRead(int track) const { return tracks[track] != kNoResult && tracks[track] != kFailResult; }
    // All three tracks were read.
    bool passed() const { return trackRead(0) && trackRead(1) && trackRead(2); }
    ReaderResult reading() const;
};

class CardProcedure : public ReaderProcedure<CardResult>
{
public:
    static constexpr std::chrono::milliseconds kSwipeWait{11000};
    static constexpr std::chrono::milliseconds kTrackReadClose{1000};
    inline static const QString kFirstSwipe = QStringLiteral("磁条卡请刷卡...");
    inline static const QString kNextSwipe = QStringLiteral("请再次刷卡...");
    // The automatic test's log line before it, and the station runner's help of it.
    inline static const QString kLogTitle = QStringLiteral("磁卡读取>>");
    inline static const QStringList kHelp{
        QStringLiteral("reads the three tracks of a magnetic stripe card, one swipe each"),
        QStringLiteral("(prompts of 11 s); passes when all three tracks were read")};

    using ReaderProcedure::ReaderProcedure;

    // Throws Kv3Error when the terminal is not there; then nothing has changed.
    CardResult run();

    // The index of the track whose pass is running (0 to 2); a reply fills that
    // track's label, even when it is handled after the pass's prompt has closed.
    // It stays at 2 after a test.
    int32_t nCard = 0;

private:
    void handle(const Reply& reply);
};

} // namespace kv3

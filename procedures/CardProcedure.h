// SPDX-License-Identifier: GPL-3.0-or-later
// The magnetic stripe card test: three passes, one swipe per track, each with its
// own track request and a prompt of 11 s.
#pragma once

#include "ReaderProcedure.h"
#include "Results.h"

#include <cstdint>

namespace kv3 {

struct Reply;

class CardProcedure : public ReaderProcedure<CardResult>
{
public:
    static constexpr std::chrono::milliseconds kSwipeWait{11000};
    static constexpr std::chrono::milliseconds kTrackReadClose{1000};
    inline static const QString kFirstSwipe = QStringLiteral("磁条卡请刷卡...");
    inline static const QString kNextSwipe = QStringLiteral("请再次刷卡...");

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

// SPDX-License-Identifier: GPL-3.0-or-later
// The offset of the station's local time from UTC, looked up once and used again for
// a while. Local time through the C library reads the zone's file at every conversion
// (three times for one timestamp with its offset), which the start of every run paid.
#pragma once

#include <QtGlobal>
#include <functional>

namespace kv3 {

class LocalOffsetCache
{
public:
    // An offset is used again for a minute at most, so that a change of the station's
    // zone shows within it, and never past the next quarter hour of UTC: the zones
    // change their offsets only at such instants.
    static constexpr qint64 kReuseMs = 60'000;
    static constexpr qint64 kQuarterHourMs = 900'000;

    // lookup(utcMs) gives the offset in seconds at that instant; it is called only
    // when the cached one may no longer hold.
    int offsetAt(qint64 utcMs, const std::function<int(qint64)>& lookup);

private:
    qint64 m_from = 0;
    qint64 m_until = 0; // empty until the first look-up
    int m_offset = 0;
};

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalOffset.h"

#include <algorithm>

namespace kv3 {

namespace {

// The first quarter hour of UTC after utcMs; before 1970 the quarters count down.
qint64 nextQuarterHour(qint64 utcMs)
{
    constexpr qint64 length = LocalOffsetCache::kQuarterHourMs;
    const qint64 quarter = utcMs >= 0 ? utcMs / length : (utcMs - length + 1) / length;
    return (quarter + 1) * length;
}

} // namespace

int LocalOffsetCache::offsetAt(qint64 utcMs, const std::function<int(qint64)>& lookup)
{
    // A clock set back is looked up again too.
    if (utcMs >= m_from && utcMs < m_until)
        return m_offset;
    m_offset = lookup(utcMs);
    m_from = utcMs;
    m_until = std::min(utcMs + kReuseMs, nextQuarterHour(utcMs));
    return m_offset;
}

} // namespace kv3

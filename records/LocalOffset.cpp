#include "LocalOffset.h"

#include <algorithm>

namespace kv3 {

int LocalOffsetCache::offsetAt(qint64 utcMs, const std::function<int(qint64)>& lookup)
{
    // A clock set back is looked up again too.
    if (utcMs >= m_from && utcMs < m_until)
        return m_offset;
    m_offset = lookup(utcMs);
    m_from = utcMs;
    const qint64 quarterEnds =
        (utcMs >= 0 ? utcMs / kQuarterHourMs : (utcMs - kQuarterHourMs + 1) / kQuarterHourMs) * kQuarterHourMs +
        kQuarterHourMs;
    m_until = std::min(utcMs + kReuseMs, quarterEnds);
    return m_offset;
}

} // namespace kv3

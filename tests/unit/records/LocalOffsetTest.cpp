// SPDX-License-Identifier: GPL-3.0-or-later
// The run's start keeps the station's UTC offset: looked up again often enough that
// no record carries an offset its zone no longer had, and the same as local time's.
#include "records/LocalOffset.h"

#include "records/Record.h"

#include <QScopeGuard>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

using namespace kv3;

TEST(LocalOffset, IsLookedUpAgainAfterAMinuteAtAQuarterHourAndWhenTheClockGoesBack)
{
    constexpr qint64 quarter = LocalOffsetCache::kQuarterHourMs;
    constexpr qint64 base = 1'798'761'600'000; // 2027-01-01T00:00:00Z, a quarter hour
    struct Case
    {
        qint64 utcMs;
        bool lookedUp;
    };
    const Case cases[] = {
        {base + 1'000, true},   // the first
        {base + 60'999, false}, // within the minute
        {base + 61'000, true},  // the minute is over
        {quarter + base - 30'000, true},
        {quarter + base - 1, false}, // last moment of the quarter
        {quarter + base, true},      // a zone may change its offset here
        {quarter + base + 30'000, false},
        {quarter + base - 5'000, true}, // the clock was set back
        {-quarter - 1, true},           // before 1970: quarters count down too
        {-quarter, true},
    };
    LocalOffsetCache cache;
    int lookups = 0;
    for (const Case& c : cases) {
        const int before = lookups;
        EXPECT_EQ(cache.offsetAt(c.utcMs, [&](qint64) { return ++lookups; }), lookups) << c.utcMs;
        EXPECT_EQ(lookups != before, c.lookedUp) << c.utcMs;
    }
}

TEST(LocalOffset, NowHasTheOffsetOfLocalTime)
{
    EXPECT_EQ(nowWithOffset().offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows takes its zone from the system, not from TZ";
#else
    // A zone of 5 h 45 min; on a thread of its own, which has no offset cached yet.
    const QByteArray before = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Kathmandu");
    tzset();
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
    });
    int offset = 0;
    std::thread([&] { offset = nowWithOffset().offsetFromUtc(); }).join();
    EXPECT_EQ(offset, 5 * 3600 + 45 * 60);
#endif
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlFilter.h"

namespace kv3::sql {

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;
// No clock is further than this from UTC (UTC+14), so a local date's bounds moved by it
// bound the run's start, which the indexes can use.
constexpr qint64 kMostOffsetMs = 15 * 3600 * 1000;

qint64 utcDayStartMs(const QDate& day)
{
    return QDate(1970, 1, 1).daysTo(day) * kDayMs;
}

} // namespace

void addDays(Where& where, const SqlDialect& dialect, const RunFilter& filter, const QString& day)
{
    if (filter.since)
        where.add(day + QStringLiteral(" >= ?"), {dialect.dayValue(*filter.since)});
    if (filter.until)
        where.add(day + QStringLiteral(" <= ?"), {dialect.dayValue(*filter.until)});
}

Where whereOf(const SqlDialect& dialect, const RunFilter& filter, int parts)
{
    Where where;
    if (parts & kUnit) {
        if (!filter.serial.isEmpty())
            where.add(QStringLiteral("r.serial = ?"), {filter.serial});
        if (!filter.station.isEmpty())
            where.add(QStringLiteral("r.station = ?"), {filter.station});
        if (!filter.line.isEmpty()) {
            if (dialect.line.isEmpty())
                where.add(QStringLiteral("1 = 0"));
            else
                where.add(dialect.line + QStringLiteral(" = ?"), {filter.line});
        }
        if (!filter.test.isEmpty())
            where.add(QStringLiteral("r.test = ?"), {filter.test});
        if (!filter.mode.isEmpty())
            where.add(QStringLiteral("r.mode = ?"), {filter.mode});
    }
    if ((parts & kOutcome) && !filter.outcome.isEmpty()) {
        if (filter.outcome == kUnfinished)
            where.add(QStringLiteral("r.outcome IS NULL"));
        else
            where.add(QStringLiteral("r.outcome = ?"), {filter.outcome});
    }
    if ((parts & kOutcome) && filter.unsentOnly)
        where.add(dialect.unsentRuns);
    if (parts & kDates) {
        if (filter.since)
            where.add(dialect.start + QStringLiteral(" >= ?"),
                      {dialect.instant(utcDayStartMs(*filter.since) - kMostOffsetMs)});
        if (filter.until)
            where.add(dialect.start + QStringLiteral(" < ?"),
                      {dialect.instant(utcDayStartMs(filter.until->addDays(1)) + kMostOffsetMs)});
        addDays(where, dialect, filter, dialect.localDay);
    }
    return where;
}

void addRowDates(Where& where, const SqlDialect& dialect, const RunFilter& filter, const QString& alias)
{
    if (dialect.rowsOfRunsStarted.isEmpty())
        return;
    if (filter.since)
        where.add(alias + QStringLiteral(".run_start >= ?"),
                  {dialect.instant(utcDayStartMs(*filter.since) - kMostOffsetMs)});
    if (filter.until)
        where.add(alias + QStringLiteral(".run_start < ?"),
                  {dialect.instant(utcDayStartMs(filter.until->addDays(1)) + kMostOffsetMs)});
}

RunFilter countedRuns(RunFilter filter)
{
    if (filter.mode.isEmpty())
        filter.mode = modeName(RunMode::Production);
    return filter;
}

} // namespace kv3::sql

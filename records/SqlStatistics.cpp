// SPDX-License-Identifier: GPL-3.0-or-later
// What SqlRecords counts over the runs: the first-pass yields, the failing readings,
// the reply times, the failing runs per period and which runs they were.
#include "SqlFilter.h"
#include "SqlRecords.h"

#include <QSqlError>
#include <algorithm>

namespace kv3 {

using namespace sql;

namespace {

// measurementKey() in SQL.
const QString kMeasurementKey =
    QStringLiteral("CASE WHEN m.unit = '' THEN m.name ELSE m.name || '_' || m.unit END");
const QString kReplyTime = QStringLiteral("m.name = 'reply' AND m.unit = 'ms' AND m.number IS NOT NULL");

// The fraction's percentile of values in ascending order, interpolated between the two
// nearest as percentile_cont does; 0 for none.
double percentileOf(const QList<double>& ascending, double fraction)
{
    if (ascending.isEmpty())
        return 0;
    const double place = fraction * double(ascending.size() - 1);
    const auto below = qsizetype(place);
    if (below + 1 >= ascending.size())
        return ascending.last();
    return ascending[below] + (place - double(below)) * (ascending[below + 1] - ascending[below]);
}

} // namespace

StoreResult<QList<SqlRecords::FirstRuns>> SqlRecords::firstRunsBy(const RunFilter& filter,
                                                                  const QString& group)
{
    // Each unit's first finished run among those the filter's unit part matches (none
    // of a station that was not ready, nor one the operator stopped: neither tested the
    // unit); the filter's dates
    // pick the days of the first runs, not the runs.
    Where inner = whereOf(m_dialect, countedRuns(filter), kUnit);
    inner.add(QStringLiteral(
        "r.serial <> '' AND r.outcome IS NOT NULL AND r.outcome <> 'not-ready' AND r.outcome <> 'aborted'"));
    Where outer;
    addDays(outer, m_dialect, filter, QStringLiteral("day"));
    QString firstRuns = m_dialect.firstRuns.arg(inner.sql);
    QVariantList values = inner.values;
    if ((filter.since || filter.until) && !m_dialect.firstRunsInWindow.isEmpty()) {
        const Where window = whereOf(m_dialect, filter, kDates);
        firstRuns = m_dialect.firstRunsInWindow.arg(inner.sql, window.sql, inner.sql);
        values += window.values + inner.values;
    }
    const QString sql = QStringLiteral("SELECT %1, count(*), count(CASE WHEN outcome = 'pass' THEN 1 END)"
                                       " FROM (%2) AS first_runs WHERE %3 GROUP BY %1 ORDER BY %1")
                            .arg(group, firstRuns, outer.sql);
    QSqlQuery query;
    if (auto error = select(query, sql, values + outer.values))
        return *error;
    QList<FirstRuns> groups;
    while (query.next())
        groups.append({query.value(0), query.value(1).toInt(), query.value(2).toInt()});
    if (query.lastError().isValid())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    return groups;
}

namespace {

template <typename Yield, typename GroupOf>
StoreResult<QList<Yield>> yieldsOf(const auto& groups, GroupOf groupOf)
{
    if (!groups)
        return groups.error();
    QList<Yield> yields;
    for (const auto& group : groups.value())
        yields.append({groupOf(group.group), group.units, group.passed});
    return yields;
}

} // namespace

StoreResult<QList<DayYield>> SqlRecords::firstPassYield(const RunFilter& filter)
{
    return yieldsOf<DayYield>(firstRunsBy(filter, QStringLiteral("day")), m_dialect.dayOf);
}

StoreResult<QList<StationYield>> SqlRecords::yieldPerStation(const RunFilter& filter)
{
    return yieldsOf<StationYield>(firstRunsBy(filter, QStringLiteral("station")),
                                  [](const QVariant& v) { return v.toString(); });
}

StoreResult<QList<ProfileYield>> SqlRecords::yieldPerProfile(const RunFilter& filter)
{
    return yieldsOf<ProfileYield>(firstRunsBy(filter, QStringLiteral("profile")),
                                  [](const QVariant& v) { return v.toString(); });
}

StoreResult<QList<MeasurementFailures>> SqlRecords::failingMeasurements(const RunFilter& filter)
{
    // Finished runs only: an unfinished one never reaches the line's server, so counting
    // its failed steps here would give a station's file and the server two Paretos of
    // the same runs.
    Where where = whereOf(m_dialect, countedRuns(filter), kUnit | kDates);
    addRowDates(where, m_dialect, filter, QStringLiteral("s"));
    const QString sql =
        QStringLiteral("SELECT s.name, COALESCE(%1, '') AS measurement, count(*) AS failures"
                       " FROM steps s JOIN runs r ON %3"
                       " LEFT JOIN measurements m ON %4 AND m.verdict = 'fail'"
                       " WHERE s.outcome IN ('fail', 'error') AND r.outcome IS NOT NULL"
                       " AND r.outcome <> 'aborted' AND %2"
                       " GROUP BY s.name, measurement ORDER BY failures DESC, s.name, measurement")
            .arg(kMeasurementKey, where.sql, m_dialect.stepOfRun, m_dialect.measurementOfStep);
    QSqlQuery query;
    if (auto error = select(query, sql, where.values))
        return *error;
    QList<MeasurementFailures> failures;
    while (query.next())
        failures.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt()});
    if (query.lastError().isValid())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    return failures;
}

StoreResult<QList<ReplyTimes>> SqlRecords::replyTimes(const RunFilter& filter)
{
    Where where = whereOf(m_dialect, countedRuns(filter), kUnit | kDates);
    addRowDates(where, m_dialect, filter, QStringLiteral("s"));
    addRowDates(where, m_dialect, filter, QStringLiteral("m"));
    const QString replies =
        QStringLiteral(" FROM measurements m JOIN steps s ON %3 JOIN runs r ON %4 WHERE %1 AND %2")
            .arg(kReplyTime, where.sql, m_dialect.measurementOfStep, m_dialect.stepOfRun);
    const bool reckonedHere = m_dialect.replyPercentiles.isEmpty();
    const QString sql =
        reckonedHere
            ? QStringLiteral("SELECT s.name, %1 AS day, m.number%2 ORDER BY s.name, day, m.number")
                  .arg(m_dialect.localDay, replies)
            : QStringLiteral(
                  "SELECT s.name, %1 AS day, count(*), %2%3 GROUP BY s.name, day ORDER BY s.name, day")
                  .arg(m_dialect.localDay, m_dialect.replyPercentiles, replies);
    QSqlQuery query;
    if (auto error = select(query, sql, where.values))
        return *error;
    QList<ReplyTimes> times;
    // Each reader's day, summed up as it ends when the values come in order.
    QList<double> values;
    auto close = [&] {
        if (values.isEmpty())
            return;
        ReplyTimes& last = times.last();
        last.replies = int(values.size());
        last.medianMs = percentileOf(values, 0.5);
        last.p95Ms = percentileOf(values, 0.95);
        values.clear();
    };
    while (query.next()) {
        const QString reader = query.value(0).toString();
        const QDate day = m_dialect.dayOf(query.value(1));
        if (!reckonedHere) {
            times.append(
                {reader, day, query.value(2).toInt(), query.value(3).toDouble(), query.value(4).toDouble()});
            continue;
        }
        if (times.isEmpty() || times.last().reader != reader || times.last().day != day) {
            close();
            times.append({reader, day});
        }
        values.append(query.value(2).toDouble());
    }
    if (query.lastError().isValid())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    close();
    return times;
}

namespace {

constexpr qint64 kHourMs = 3600 * 1000;
// No clock is further than this from UTC, so a period's bounds moved by it bound the
// start of its runs, which the indexes can use.
constexpr qint64 kMostOffsetMs = 15 * kHourMs;

qint64 periodLengthMs(Period period)
{
    return period == Period::Day ? 24 * kHourMs : kHourMs;
}

// The period of a run as a number, the same in both: whole days or hours since the
// epoch on the station's clock.
QString periodNumber(const SqlDialect& dialect, Period period)
{
    return QStringLiteral("(%1 + r.utc_offset_s * 1000) / %2")
        .arg(dialect.startMs)
        .arg(periodLengthMs(period));
}

// The runs a p-chart counts: finished, and neither stopped by the operator nor of a
// station that was not ready.
Where countedPeriodRuns(const SqlDialect& dialect, const RunFilter& filter)
{
    Where where = whereOf(dialect, countedRuns(filter), kUnit | kDates);
    where.add(
        QStringLiteral("r.outcome IS NOT NULL AND r.outcome <> 'aborted' AND r.outcome <> 'not-ready'"));
    return where;
}

} // namespace

StoreResult<QList<PeriodFailures>> SqlRecords::failuresPerPeriod(const RunFilter& filter, Period period)
{
    const Where where = countedPeriodRuns(m_dialect, filter);
    const QString sql =
        QStringLiteral("SELECT r.station, r.test, %1 AS period, count(*),"
                       " count(CASE WHEN r.outcome <> 'pass' THEN 1 END) FROM runs r WHERE %2"
                       " GROUP BY r.station, r.test, period ORDER BY r.station, r.test, period")
            .arg(periodNumber(m_dialect, period), where.sql);
    QSqlQuery query;
    if (auto error = select(query, sql, where.values))
        return *error;
    QList<PeriodFailures> periods;
    const QDate epoch(1970, 1, 1);
    while (query.next()) {
        const qint64 number = query.value(2).toLongLong();
        PeriodFailures failures;
        failures.station = query.value(0).toString();
        failures.test = query.value(1).toString();
        failures.day = epoch.addDays(period == Period::Day ? number : number / 24);
        failures.hour = period == Period::Day ? -1 : int(number % 24);
        failures.runs = query.value(3).toInt();
        failures.failed = query.value(4).toInt();
        periods.append(failures);
    }
    if (query.lastError().isValid())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    return periods;
}

StoreResult<QList<FailingRun>> SqlRecords::failingRuns(const RunFilter& filter, const PeriodFailures& period,
                                                       int limit)
{
    const Period length = period.hour < 0 ? Period::Day : Period::Hour;
    const qint64 number =
        QDate(1970, 1, 1).daysTo(period.day) * (length == Period::Day ? 1 : 24) + std::max(period.hour, 0);
    const qint64 localStartMs = number * periodLengthMs(length);
    Where where = countedPeriodRuns(m_dialect, filter);
    where.add(QStringLiteral("r.outcome <> 'pass' AND r.station = ? AND r.test = ?"),
              {period.station, period.test});
    where.add(QStringLiteral("%1 >= ? AND %1 < ?").arg(m_dialect.start),
              {m_dialect.instant(localStartMs - kMostOffsetMs),
               m_dialect.instant(localStartMs + periodLengthMs(length) + kMostOffsetMs)});
    where.add(periodNumber(m_dialect, length) + QStringLiteral(" = ?"), {number});
    const QString sql = QStringLiteral("SELECT %1, r.serial, %2 FROM runs r WHERE %3 ORDER BY %4, %1 LIMIT ?")
                            .arg(m_dialect.runUuid, m_dialect.startMs, where.sql, m_dialect.start);
    QSqlQuery query;
    if (auto error = select(query, sql, where.values + QVariantList{std::max(limit, 0)}))
        return *error;
    QList<FailingRun> runs;
    while (query.next())
        runs.append(
            {m_dialect.uuidOf(query.value(0)), query.value(1).toString(), query.value(2).toLongLong()});
    if (query.lastError().isValid())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    return runs;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlRecords.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>

namespace kv3 {

namespace {

// No clock is further than this from UTC (UTC+14), so a local date's bounds moved by it
// bound the run's start, which the indexes can use.
constexpr qint64 kMostOffsetMs = 15 * 3600 * 1000;
constexpr qint64 kDayMs = 24 * 3600 * 1000;
// Runs read at a time by a walk over them.
constexpr int kPage = 500;

// A WHERE clause on the table runs (aliased r) built a condition at a time, with the
// values it binds in order.
struct Where
{
    QString sql = QStringLiteral("1 = 1");
    QVariantList values;

    void add(const QString& condition, const QVariantList& bound = {})
    {
        sql += QStringLiteral(" AND ") + condition;
        values += bound;
    }
};

enum FilterPart
{
    kUnit = 1, // serial, station, test, mode
    kOutcome = 2,
    kDates = 4,
    kAll = kUnit | kOutcome | kDates,
};

qint64 utcDayStartMs(const QDate& day)
{
    return QDate(1970, 1, 1).daysTo(day) * kDayMs;
}

// The local day of each run between the filter's dates (a day of the first runs when
// day is theirs).
void addDays(Where& where, const SqlDialect& dialect, const RunFilter& filter, const QString& day)
{
    if (filter.since)
        where.add(day + QStringLiteral(" >= ?"), {dialect.dayValue(*filter.since)});
    if (filter.until)
        where.add(day + QStringLiteral(" <= ?"), {dialect.dayValue(*filter.until)});
}

Where whereOf(const SqlDialect& dialect, const RunFilter& filter, int parts = kAll)
{
    Where where;
    if (parts & kUnit) {
        if (!filter.serial.isEmpty())
            where.add(QStringLiteral("r.serial = ?"), {filter.serial});
        if (!filter.station.isEmpty())
            where.add(QStringLiteral("r.station = ?"), {filter.station});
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

// The filter the yield, the Pareto chart and the reply times count by: the production
// runs where the filter names no mode.
RunFilter countedRuns(RunFilter filter)
{
    if (filter.mode.isEmpty())
        filter.mode = modeName(RunMode::Production);
    return filter;
}

QDateTime timeOf(qint64 utcMs, int offsetS)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, offsetS);
}

// The columns of a run: its key, its UUID, then what runFromRow reads.
QString runColumns(const SqlDialect& dialect)
{
    return QStringLiteral("%1, %2, r.serial, r.operator, r.station, r.version, r.mode, r.test, %3,"
                          " r.utc_offset_s, r.duration_ms, r.outcome, r.reason, r.profile")
        .arg(dialect.runKey, dialect.runUuid, dialect.startMs);
}

TestRun runFromRow(const SqlDialect& dialect, const QSqlQuery& row)
{
    TestRun run;
    run.id = dialect.uuidOf(row.value(1));
    run.serial = row.value(2).toString();
    run.operatorName = row.value(3).toString();
    run.station = row.value(4).toString();
    run.version = row.value(5).toString();
    run.mode = modeFromName(row.value(6).toString()).value_or(RunMode::Production);
    run.test = row.value(7).toString();
    run.start = timeOf(row.value(8).toLongLong(), row.value(9).toInt());
    run.durationMs = row.value(10).toLongLong();
    if (!row.value(11).isNull())
        run.outcome = outcomeFromName(row.value(11).toString());
    run.reason = row.value(12).toString();
    run.profile = row.value(13).toString();
    return run;
}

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

StoreStatus SqlRecords::exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (auto error = m_sql.prepare(query, sql, m_dialect.reading))
        return error;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    return std::nullopt;
}

StoreStatus SqlRecords::select(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    query = m_sql.query();
    return exec(query, sql, values);
}

StoreStatus SqlRecords::loadSteps(Page& page)
{
    if (page.runs.isEmpty())
        return std::nullopt;
    // The page's runs as a table of (key, place in the page), so that each step and
    // measurement comes back with its run's place.
    QStringList rows;
    for (int i = 0; i < page.keys.size(); ++i) // keys from the database itself
        rows += QStringLiteral("(%1, %2)").arg(m_dialect.keyLiteral.arg(page.keys[i].toString())).arg(i);
    const QString runs = QStringLiteral("(VALUES %1) AS page").arg(rows.join(u','));

    QSqlQuery steps;
    if (auto error =
            select(steps,
                   QStringLiteral("SELECT page.column2, position, name, %1, duration_ms, outcome, reason"
                                  " FROM %2 JOIN steps ON run_id = page.column1"
                                  " ORDER BY page.column2, position")
                       .arg(m_dialect.stepStartMs, runs),
                   {}))
        return error;
    // A step's place in its run's list, by run and position: a fault may have left a gap.
    const auto stepKey = [](qint64 run, qint64 position) { return run << 32 | quint32(position); };
    QHash<qint64, int> stepIndex;
    while (steps.next()) {
        const int run = steps.value(0).toInt();
        TestRun& owner = page.runs[run];
        stepIndex.insert(stepKey(run, steps.value(1).toInt()), int(owner.steps.size()));
        TestStep step;
        step.name = steps.value(2).toString();
        const qint64 from = m_dialect.stepStartFromRun ? owner.start.toMSecsSinceEpoch() : 0;
        step.start = timeOf(from + steps.value(3).toLongLong(), owner.start.offsetFromUtc());
        step.durationMs = steps.value(4).toLongLong();
        step.outcome = outcomeFromName(steps.value(5).toString()).value_or(Outcome::Error);
        step.reason = steps.value(6).toString();
        owner.steps.append(step);
    }

    QSqlQuery measurements;
    if (auto error =
            select(measurements,
                   QStringLiteral("SELECT page.column2, step, name, value, number, unit, limit_value, verdict"
                                  " FROM %1 JOIN measurements ON run_id = page.column1"
                                  " ORDER BY page.column2, step, position")
                       .arg(runs),
                   {}))
        return error;
    while (measurements.next()) {
        const int run = measurements.value(0).toInt();
        const auto step = stepIndex.constFind(stepKey(run, measurements.value(1).toInt()));
        if (step == stepIndex.cend())
            continue;
        Measurement m;
        m.name = measurements.value(2).toString();
        m.value = measurements.value(3).toString();
        if (!measurements.value(4).isNull())
            m.number = measurements.value(4).toDouble();
        m.unit = measurements.value(5).toString();
        m.limit = measurements.value(6).toString();
        m.verdict = verdictFromName(measurements.value(7).toString()).value_or(LimitVerdict::Unchecked);
        page.runs[run].steps[*step].measurements.append(m);
    }
    return std::nullopt;
}

StoreResult<SqlRecords::Page> SqlRecords::page(const RunFilter& filter, RunOrder order, const TestRun* after,
                                               const QVariant& afterKey, int limit)
{
    Where where = whereOf(m_dialect, filter);
    const bool newest = order == RunOrder::NewestFirst;
    // The next page starts after the last run of this one, by the order's columns.
    if (after)
        where.add(QStringLiteral("(%1, r.id) %2 (?, %3)")
                      .arg(m_dialect.start, newest ? QStringLiteral("<") : QStringLiteral(">"),
                           m_dialect.runKeyParameter),
                  {m_dialect.instant(after->start.toMSecsSinceEpoch()), afterKey});
    QString sql = QStringLiteral("SELECT %1 FROM runs r WHERE %2 ORDER BY %3 %4, r.id %4")
                      .arg(runColumns(m_dialect), where.sql, m_dialect.start,
                           newest ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QSqlQuery query;
    if (auto error = select(query, sql, where.values))
        return *error;
    Page page;
    while (query.next()) {
        page.runs.append(runFromRow(m_dialect, query));
        page.keys.append(query.value(0));
    }
    if (query.lastError().isValid())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    return page;
}

StoreResult<QList<TestRun>> SqlRecords::findRuns(const RunFilter& filter, RunOrder order)
{
    StoreResult<Page> found = page(filter, order, nullptr, {}, filter.limit);
    if (!found)
        return found.error();
    return std::move(found->runs);
}

StoreResult<std::optional<TestRun>> SqlRecords::loadRun(const QUuid& id)
{
    QSqlQuery query;
    if (auto error = select(
            query,
            QStringLiteral("SELECT %1 FROM runs r WHERE %2").arg(runColumns(m_dialect), m_dialect.runByUuid),
            {m_dialect.uuidValue(id)}))
        return *error;
    if (!query.next())
        return std::optional<TestRun>();
    Page found{{runFromRow(m_dialect, query)}, {query.value(0)}};
    query.finish();
    if (auto error = loadSteps(found))
        return *error;
    return std::optional<TestRun>(found.runs.first());
}

StoreStatus SqlRecords::forEachRun(const RunFilter& filter, RunOrder order,
                                   const std::function<bool(const TestRun&)>& visit)
{
    // Page by page, each starting after the last run of the one before, in one read
    // transaction, so that the pages are of one moment.
    if (auto error = m_sql.exec(m_dialect.beginReading, m_dialect.reading))
        return error;
    const auto walk = [&]() -> StoreStatus {
        int left = filter.limit > 0 ? filter.limit : -1;
        std::optional<TestRun> last;
        QVariant lastKey;
        while (left != 0) {
            const int size = left > 0 ? std::min(left, kPage) : kPage;
            StoreResult<Page> runs = page(filter, order, last ? &*last : nullptr, lastKey, size);
            if (!runs)
                return runs.error();
            if (auto error = loadSteps(runs.value()))
                return error;
            for (const TestRun& run : std::as_const(runs->runs)) {
                if (!visit(run))
                    return std::nullopt;
            }
            if (runs->runs.size() < size)
                return std::nullopt;
            last = runs->runs.last();
            lastKey = runs->keys.last();
            if (left > 0)
                left -= int(runs->runs.size());
        }
        return std::nullopt;
    };
    StoreStatus error = walk();
    // Nothing was written: the end of the reading cannot lose anything.
    m_sql.exec(QStringLiteral("COMMIT"), m_dialect.reading);
    return error;
}

StoreResult<QList<SqlRecords::FirstRuns>> SqlRecords::firstRunsBy(const RunFilter& filter,
                                                                  const QString& group)
{
    // Each unit's first finished run among those the filter's unit part matches; the
    // filter's dates pick the days of the first runs, not the runs.
    Where inner = whereOf(m_dialect, countedRuns(filter), kUnit);
    inner.add(QStringLiteral("r.serial <> '' AND r.outcome IS NOT NULL"));
    Where outer;
    addDays(outer, m_dialect, filter, QStringLiteral("day"));
    const QString sql = QStringLiteral("SELECT %1, count(*), count(CASE WHEN outcome = 'pass' THEN 1 END)"
                                       " FROM (%2) AS first_runs WHERE %3 GROUP BY %1 ORDER BY %1")
                            .arg(group, m_dialect.firstRuns.arg(inner.sql), outer.sql);
    QSqlQuery query;
    if (auto error = select(query, sql, inner.values + outer.values))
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
    const Where where = whereOf(m_dialect, countedRuns(filter), kUnit | kDates);
    const QString sql =
        QStringLiteral("SELECT s.name, COALESCE(%1, '') AS measurement, count(*) AS failures"
                       " FROM steps s JOIN runs r ON r.id = s.run_id"
                       " LEFT JOIN measurements m"
                       "  ON m.run_id = s.run_id AND m.step = s.position AND m.verdict = 'fail'"
                       " WHERE s.outcome IN ('fail', 'error') AND %2"
                       " GROUP BY s.name, measurement ORDER BY failures DESC, s.name, measurement")
            .arg(kMeasurementKey, where.sql);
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
    const Where where = whereOf(m_dialect, countedRuns(filter), kUnit | kDates);
    const QString replies =
        QStringLiteral(" FROM measurements m JOIN steps s ON s.run_id = m.run_id AND s.position = m.step"
                       " JOIN runs r ON r.id = m.run_id WHERE %1 AND %2")
            .arg(kReplyTime, where.sql);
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

StoreResult<QStringList> SqlRecords::stations()
{
    QSqlQuery query;
    if (auto error = select(query, m_dialect.stationNames, {}))
        return *error;
    QStringList names;
    while (query.next())
        names += query.value(0).toString();
    return names;
}

} // namespace kv3

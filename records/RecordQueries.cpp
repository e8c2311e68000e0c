#include "RecordQueries.h"

#include "RecordStore.h"
#include "RunRow.h"
#include "SqlWhere.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace kv3 {

void addUnitConditions(SqlWhere& where, const RunFilter& filter)
{
    if (!filter.serial.isEmpty())
        where.add(QStringLiteral("r.serial = ?"), {filter.serial});
    if (!filter.station.isEmpty())
        where.add(QStringLiteral("r.station = ?"), {filter.station});
    if (!filter.test.isEmpty())
        where.add(QStringLiteral("r.test = ?"), {filter.test});
    if (!filter.mode.isEmpty())
        where.add(QStringLiteral("r.mode = ?"), {filter.mode});
}

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;
// No clock is further than this from UTC (UTC+14), so a local-date bound moved by it
// is a bound on start_ms that the index can use.
constexpr qint64 kMostOffsetMs = 15 * 3600 * 1000;

const QString kRead = QStringLiteral("read the records in");

// A WHERE clause on the table runs (aliased r).
struct Where : SqlWhere
{
    Where() : SqlWhere{QStringLiteral("1"), {}} {}
};

enum FilterPart
{
    kUnit = 1, // serial, station, test
    kOutcome = 2,
    kDates = 4,
    kAll = kUnit | kOutcome | kDates,
};

qint64 localDayStartMs(const QDate& day)
{
    return QDate(1970, 1, 1).daysTo(day) * kDayMs;
}

void addDates(Where& where, const RunFilter& filter, const QString& startMs, const QString& offset)
{
    const QString local = QStringLiteral("(%1 + %2 * 1000)").arg(startMs, offset);
    if (filter.since) {
        const qint64 from = localDayStartMs(*filter.since);
        where.add(QStringLiteral("%1 >= ? AND %2 >= ?").arg(startMs, local), {from - kMostOffsetMs, from});
    }
    if (filter.until) {
        const qint64 to = localDayStartMs(filter.until->addDays(1));
        where.add(QStringLiteral("%1 < ? AND %2 < ?").arg(startMs, local), {to + kMostOffsetMs, to});
    }
}

Where whereOf(const RunFilter& filter, int parts = kAll)
{
    Where where;
    if (parts & kUnit)
        addUnitConditions(where, filter);
    if ((parts & kOutcome) && !filter.outcome.isEmpty()) {
        if (filter.outcome == kUnfinished)
            where.add(QStringLiteral("r.outcome IS NULL"));
        else
            where.add(QStringLiteral("r.outcome = ?"), {filter.outcome});
    }
    if ((parts & kOutcome) && filter.unsentOnly)
        where.add(QStringLiteral("r.sent = 0 AND r.outcome IS NOT NULL"));
    if (parts & kDates)
        addDates(where, filter, QStringLiteral("r.start_ms"), QStringLiteral("r.utc_offset_s"));
    return where;
}

StoreStatus run(RecordStore& store, QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return store.connection().fault(query.lastError(), kRead);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        return store.connection().fault(query.lastError(), kRead);
    return std::nullopt;
}

const QString kRunColumns =
    QStringLiteral("r.id, r.uuid, r.serial, r.operator, r.station, r.version, r.mode, "
                   "r.test, r.start_ms, r.utc_offset_s, r.duration_ms, r.outcome, r.reason, r.profile");

// A run from a row of kRunColumns: the row id, then the id as RFC 4122 bytes.
TestRun runFromRow(const QSqlQuery& row)
{
    return runFromColumns(row, 2, QUuid::fromRfc4122(row.value(1).toByteArray()));
}

QString orderOf(RunOrder order)
{
    return order == RunOrder::NewestFirst ? QStringLiteral("r.start_ms DESC, r.id DESC")
                                          : QStringLiteral("r.start_ms, r.id");
}

// Fills in the steps and measurements of a batch of runs (ids[i] is runs[i]'s row).
StoreStatus loadSteps(RecordStore& store, QList<TestRun>& runs, const QList<qint64>& ids)
{
    if (runs.isEmpty())
        return std::nullopt;
    QHash<qint64, int> index;
    QStringList idList;
    for (int i = 0; i < ids.size(); ++i) {
        index.insert(ids[i], i);
        idList += QString::number(ids[i]); // row ids from the database itself
    }
    const QString in = idList.join(u',');

    QSqlQuery steps = store.connection().query();
    if (auto error =
            run(store, steps,
                QStringLiteral("SELECT run_id, position, name, start_offset_ms, duration_ms, outcome, reason "
                               "FROM steps WHERE run_id IN (%1) ORDER BY run_id, position")
                    .arg(in),
                {}))
        return error;
    // A step's place in its run's list, by (run, position): a fault may have left a gap.
    QHash<QPair<qint64, int>, int> stepIndex;
    while (steps.next()) {
        const qint64 runId = steps.value(0).toLongLong();
        TestRun& owner = runs[index.value(runId)];
        stepIndex.insert({runId, steps.value(1).toInt()}, int(owner.steps.size()));
        TestStep step;
        step.name = steps.value(2).toString();
        step.start = timeOf(owner.start.toMSecsSinceEpoch() + steps.value(3).toLongLong(),
                            owner.start.offsetFromUtc());
        step.durationMs = steps.value(4).toLongLong();
        step.outcome = outcomeFromName(steps.value(5).toString()).value_or(Outcome::Error);
        step.reason = steps.value(6).toString();
        owner.steps.append(step);
    }

    QSqlQuery measurements = store.connection().query();
    if (auto error =
            run(store, measurements,
                QStringLiteral(
                    "SELECT run_id, step, name, value, number, unit, limit_value, verdict FROM measurements "
                    "WHERE run_id IN (%1) ORDER BY run_id, step, position")
                    .arg(in),
                {}))
        return error;
    while (measurements.next()) {
        const qint64 runId = measurements.value(0).toLongLong();
        const auto step = stepIndex.constFind({runId, measurements.value(1).toInt()});
        if (step == stepIndex.cend())
            continue;
        TestRun& owner = runs[index.value(runId)];
        Measurement m;
        m.name = measurements.value(2).toString();
        m.value = measurements.value(3).toString();
        if (!measurements.value(4).isNull())
            m.number = measurements.value(4).toDouble();
        m.unit = measurements.value(5).toString();
        m.limit = measurements.value(6).toString();
        m.verdict = verdictFromName(measurements.value(7).toString()).value_or(LimitVerdict::Unchecked);
        owner.steps[*step].measurements.append(m);
    }
    return std::nullopt;
}

// Runs query over the runs the filter matches, in order (row id first, then kRunColumns).
StoreStatus selectRuns(RecordStore& store, const RunFilter& filter, RunOrder order, QSqlQuery& query)
{
    const Where where = whereOf(filter);
    QString sql = QStringLiteral("SELECT %1 FROM runs r WHERE %2 ORDER BY %3")
                      .arg(kRunColumns, where.sql, orderOf(order));
    if (filter.limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(filter.limit);
    return run(store, query, sql, where.values);
}

} // namespace

StoreResult<QList<TestRun>> findRuns(RecordStore& store, const RunFilter& filter, RunOrder order)
{
    QSqlQuery query = store.connection().query();
    if (auto error = selectRuns(store, filter, order, query))
        return *error;
    QList<TestRun> runs;
    while (query.next())
        runs.append(runFromRow(query));
    return runs;
}

StoreResult<std::optional<TestRun>> loadRun(RecordStore& store, const QUuid& id)
{
    QSqlQuery query = store.connection().query();
    if (auto error =
            run(store, query, QStringLiteral("SELECT %1 FROM runs r WHERE r.uuid = ?").arg(kRunColumns),
                {id.toRfc4122()}))
        return *error;
    if (!query.next())
        return std::optional<TestRun>();
    QList<TestRun> runs{runFromRow(query)};
    const QList<qint64> ids{query.value(0).toLongLong()};
    query.finish();
    if (auto error = loadSteps(store, runs, ids))
        return *error;
    return std::optional<TestRun>(runs.first());
}

StoreStatus forEachRun(RecordStore& store, const RunFilter& filter, RunOrder order,
                       const std::function<bool(const TestRun&)>& visit)
{
    QSqlQuery query = store.connection().query();
    if (auto error = selectRuns(store, filter, order, query))
        return error;

    constexpr int kBatch = 500;
    QList<TestRun> batch;
    QList<qint64> ids;
    auto flush = [&]() -> std::pair<StoreStatus, bool> {
        if (auto error = loadSteps(store, batch, ids))
            return {error, false};
        for (const TestRun& run : std::as_const(batch)) {
            if (!visit(run))
                return {std::nullopt, false};
        }
        batch.clear();
        ids.clear();
        return {std::nullopt, true};
    };
    while (query.next()) {
        batch.append(runFromRow(query));
        ids.append(query.value(0).toLongLong());
        if (batch.size() == kBatch) {
            auto [error, more] = flush();
            if (!more)
                return error;
        }
    }
    if (query.lastError().isValid())
        return store.connection().fault(query.lastError(), kRead);
    return flush().first;
}

namespace {

// Each unit's first finished run (none of a station that was not ready: it never tested
// the unit), counted per group (a day or a station): SQLite takes
// the bare columns of an aggregate query from the row that gave min().
StoreStatus firstRunsBy(RecordStore& store, const RunFilter& filter, const QString& group, QSqlQuery& query)
{
    const Where inner = whereOf(countedRuns(filter), kUnit);
    Where outer;
    addDates(outer, filter, QStringLiteral("first_ms"), QStringLiteral("offset_s"));
    const QString sql =
        QStringLiteral(
            "SELECT %1 AS grouped, count(*), sum(outcome = 'pass') FROM ("
            " SELECT min(r.start_ms) AS first_ms, r.utc_offset_s AS offset_s, r.outcome AS outcome,"
            " r.station AS station, r.profile AS profile"
            " FROM runs r WHERE r.serial <> '' AND r.outcome IS NOT NULL AND r.outcome <> 'not-ready' AND %2"
            " GROUP BY r.serial)"
            " WHERE %3 GROUP BY grouped ORDER BY grouped")
            .arg(group, inner.sql, outer.sql);
    return run(store, query, sql, inner.values + outer.values);
}

} // namespace

RunFilter countedRuns(RunFilter filter)
{
    if (filter.mode.isEmpty())
        filter.mode = modeName(RunMode::Production);
    return filter;
}

StoreResult<QList<DayYield>> firstPassYield(RecordStore& store, const RunFilter& filter)
{
    QSqlQuery query = store.connection().query();
    if (auto error = firstRunsBy(store, filter,
                                 QStringLiteral("(first_ms + offset_s * 1000) / %1").arg(kDayMs), query))
        return *error;
    QList<DayYield> days;
    while (query.next())
        days.append({QDate(1970, 1, 1).addDays(query.value(0).toLongLong()), query.value(1).toInt(),
                     query.value(2).toInt()});
    return days;
}

StoreResult<QList<StationYield>> yieldPerStation(RecordStore& store, const RunFilter& filter)
{
    QSqlQuery query = store.connection().query();
    if (auto error = firstRunsBy(store, filter, QStringLiteral("station"), query))
        return *error;
    QList<StationYield> stations;
    while (query.next())
        stations.append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
    return stations;
}

StoreResult<QList<StepFailures>> failingSteps(RecordStore& store, const RunFilter& filter)
{
    const Where where = whereOf(countedRuns(filter), kUnit | kDates);
    const QString sql =
        QStringLiteral("SELECT s.name, count(*) AS failures FROM steps s JOIN runs r ON r.id = s.run_id"
                       " WHERE s.outcome IN ('fail', 'error') AND r.outcome IS NOT NULL AND %1"
                       " GROUP BY s.name ORDER BY failures DESC, s.name")
            .arg(where.sql);
    QSqlQuery query = store.connection().query();
    if (auto error = run(store, query, sql, where.values))
        return *error;
    QList<StepFailures> steps;
    while (query.next())
        steps.append({query.value(0).toString(), query.value(1).toInt()});
    return steps;
}

QString failingMeasurementsSql(const QString& where)
{
    // measurementKey() in SQL. Finished runs only: an unfinished one never reaches the
    // line's server, so counting its failed steps here would give a station's file and
    // the server two Paretos of the same runs.
    const QString key = QStringLiteral("CASE WHEN m.unit = '' THEN m.name ELSE m.name || '_' || m.unit END");
    return QStringLiteral("SELECT s.name, COALESCE(%1, '') AS measurement, count(*) AS failures"
                          " FROM steps s JOIN runs r ON r.id = s.run_id"
                          " LEFT JOIN measurements m"
                          "  ON m.run_id = s.run_id AND m.step = s.position AND m.verdict = 'fail'"
                          " WHERE s.outcome IN ('fail', 'error') AND r.outcome IS NOT NULL AND %2"
                          " GROUP BY s.name, measurement ORDER BY failures DESC, s.name, measurement")
        .arg(key, where);
}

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

StoreResult<QList<MeasurementFailures>> failingMeasurements(RecordStore& store, const RunFilter& filter)
{
    const Where where = whereOf(countedRuns(filter), kUnit | kDates);
    QSqlQuery query = store.connection().query();
    if (auto error = run(store, query, failingMeasurementsSql(where.sql), where.values))
        return *error;
    QList<MeasurementFailures> failures;
    while (query.next())
        failures.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt()});
    return failures;
}

StoreResult<QList<ProfileYield>> yieldPerProfile(RecordStore& store, const RunFilter& filter)
{
    QSqlQuery query = store.connection().query();
    if (auto error = firstRunsBy(store, filter, QStringLiteral("profile"), query))
        return *error;
    QList<ProfileYield> profiles;
    while (query.next())
        profiles.append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
    return profiles;
}

StoreResult<QList<ReplyTimes>> replyTimes(RecordStore& store, const RunFilter& filter)
{
    // SQLite has no percentile: the values come in order, and each reader's day is
    // summed up here as it ends.
    const Where where = whereOf(countedRuns(filter), kUnit | kDates);
    const QString sql =
        QStringLiteral("SELECT s.name, (r.start_ms + r.utc_offset_s * 1000) / %1 AS day, m.number"
                       " FROM measurements m JOIN steps s ON s.run_id = m.run_id AND s.position = m.step"
                       " JOIN runs r ON r.id = m.run_id WHERE %2 AND %3"
                       " ORDER BY s.name, day, m.number")
            .arg(kDayMs)
            .arg(kReplyTimeCondition, where.sql);
    QSqlQuery query = store.connection().query();
    if (auto error = run(store, query, sql, where.values))
        return *error;
    QList<ReplyTimes> times;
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
        const QDate day = QDate(1970, 1, 1).addDays(query.value(1).toLongLong());
        if (times.isEmpty() || times.last().reader != reader || times.last().day != day) {
            close();
            times.append({reader, day});
        }
        values.append(query.value(2).toDouble());
    }
    if (query.lastError().isValid())
        return store.connection().fault(query.lastError(), kRead);
    close();
    return times;
}

StoreResult<QStringList> stations(RecordStore& store)
{
    QSqlQuery query = store.connection().query();
    if (auto error =
            run(store, query, QStringLiteral("SELECT DISTINCT station FROM runs ORDER BY station"), {}))
        return *error;
    QStringList names;
    while (query.next())
        names += query.value(0).toString();
    return names;
}

} // namespace kv3

#include "ServerRecords.h"

#include "ServerSchema.h"
#include "records/RunRow.h"
#include "records/SqlWhere.h"

#include <QHash>
#include <QSqlError>

namespace kv3 {

namespace {

const QString kRead = QStringLiteral("read the records on");
// No clock is further than this from UTC, so a local date's bounds moved by it bound
// start_time, which the index can use.
constexpr qint64 kMostOffsetS = 15 * 3600;

// A WHERE clause on the table runs (aliased r).
struct Where : SqlWhere
{
    Where() : SqlWhere{QStringLiteral("true"), {}} {}
};

QDateTime dayStartUtc(const QDate& day)
{
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

// The filter on runs r; the day of a unit's first run when firstRuns (the yield's
// dates pick the days of the first runs, not the runs).
Where whereOf(const RunFilter& filter, bool withOutcome = true, bool withDates = true)
{
    Where where;
    addUnitConditions(where, filter);
    if (withOutcome && !filter.outcome.isEmpty()) {
        // The server holds finished runs only.
        if (filter.outcome == kUnfinished)
            where.add(QStringLiteral("false"));
        else
            where.add(QStringLiteral("r.outcome = ?"), {filter.outcome});
    }
    if (withDates && filter.since)
        where.add(QStringLiteral("r.start_time >= ? AND local_day(r.start_time, r.utc_offset_s) >= ?"),
                  {dayStartUtc(*filter.since).addSecs(-kMostOffsetS), *filter.since});
    if (withDates && filter.until)
        where.add(QStringLiteral("r.start_time < ? AND local_day(r.start_time, r.utc_offset_s) <= ?"),
                  {dayStartUtc(filter.until->addDays(1)).addSecs(kMostOffsetS), *filter.until});
    return where;
}

Where dayBounds(const RunFilter& filter, const QString& day)
{
    Where where;
    if (filter.since)
        where.add(day + QStringLiteral(" >= ?"), {*filter.since});
    if (filter.until)
        where.add(day + QStringLiteral(" <= ?"), {*filter.until});
    return where;
}

const QString kRunColumns = QStringLiteral(
    "r.id::text, r.serial, r.operator, r.station, r.version, r.mode, r.test,"
    " (extract(epoch FROM r.start_time) * 1000)::bigint, r.utc_offset_s, r.duration_ms, r.outcome, r.reason,"
    " r.profile");

// A run from a row of kRunColumns: the id as the uuid's text first.
TestRun runFromRow(const QSqlQuery& row)
{
    return runFromColumns(row, 1, QUuid(row.value(0).toString()));
}

// The first-run subquery: each unit's first run on the line among those the filter's
// unit part matches. A run of a station that was not ready never tested its unit.
QString firstRuns(const Where& where)
{
    return QStringLiteral("SELECT DISTINCT ON (r.serial) r.station, r.outcome, r.profile,"
                          " local_day(r.start_time, r.utc_offset_s) AS day"
                          " FROM runs r WHERE r.serial <> '' AND r.outcome <> 'not-ready' AND %1 ORDER BY "
                          "r.serial, r.start_time, r.id")
        .arg(where.sql);
}

} // namespace

StoreResult<std::unique_ptr<ServerRecords>> ServerRecords::open(const QString& uri,
                                                                const LineConnection::Options& options)
{
    const auto address = parseLineAddress(uri);
    if (!address)
        return address.error();
    auto connection = LineConnection::open(address.value(), options);
    if (!connection)
        return connection.error();
    const StoreResult<int> version = serverSchemaVersion(*connection.value());
    if (!version)
        return version.error();
    if (version.value() == 0)
        return StoreError{
            StoreError::Kind::NotADatabase,
            QStringLiteral("The server at %1 holds no test records (kv3-test server-setup makes them)")
                .arg(address->where())};
    return std::unique_ptr<ServerRecords>(new ServerRecords(std::move(connection.value())));
}

QString ServerRecords::description() const
{
    return m_connection->address().uri;
}

StoreStatus ServerRecords::exec(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return m_connection->fault(query.lastError(), kRead);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        return m_connection->fault(query.lastError(), kRead);
    return std::nullopt;
}

StoreStatus ServerRecords::loadSteps(QList<TestRun>& runs)
{
    if (runs.isEmpty())
        return std::nullopt;
    QHash<QUuid, int> index;
    QStringList ids;
    for (int i = 0; i < runs.size(); ++i) {
        index.insert(runs[i].id, i);
        ids += runs[i].id.toString(QUuid::WithoutBraces);
    }
    const QString array = u'{' + ids.join(u',') + u'}';
    QSqlQuery steps = m_connection->query();
    if (auto error =
            exec(steps,
                 QStringLiteral("SELECT run_id::text, position, name,"
                                " (extract(epoch FROM start_time) * 1000)::bigint, duration_ms, outcome,"
                                " reason FROM steps WHERE run_id = ANY (CAST(? AS uuid[]))"
                                " ORDER BY run_id, position"),
                 {array}))
        return error;
    QHash<QPair<QUuid, int>, int> stepIndex;
    while (steps.next()) {
        const QUuid run(steps.value(0).toString());
        TestRun& owner = runs[index.value(run)];
        stepIndex.insert({run, steps.value(1).toInt()}, int(owner.steps.size()));
        TestStep step;
        step.name = steps.value(2).toString();
        step.start = timeOf(steps.value(3).toLongLong(), owner.start.offsetFromUtc());
        step.durationMs = steps.value(4).toLongLong();
        step.outcome = outcomeFromName(steps.value(5).toString()).value_or(Outcome::Error);
        step.reason = steps.value(6).toString();
        owner.steps.append(step);
    }
    QSqlQuery measurements = m_connection->query();
    if (auto error = exec(
            measurements,
            QStringLiteral(
                "SELECT run_id::text, step, name, value, number, unit, limit_value, verdict FROM measurements"
                " WHERE run_id = ANY (CAST(? AS uuid[])) ORDER BY run_id, step, position"),
            {array}))
        return error;
    while (measurements.next()) {
        const QUuid run(measurements.value(0).toString());
        const auto step = stepIndex.constFind({run, measurements.value(1).toInt()});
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
        runs[index.value(run)].steps[*step].measurements.append(m);
    }
    return std::nullopt;
}

StoreResult<QList<TestRun>> ServerRecords::page(const RunFilter& filter, RunOrder order, const TestRun* after,
                                                int limit)
{
    Where where = whereOf(filter);
    const bool newest = order == RunOrder::NewestFirst;
    if (after)
        where.add(QStringLiteral("(r.start_time, r.id) %1 (?, CAST(? AS uuid))").arg(newest ? u'<' : u'>'),
                  {after->start.toUTC(), after->id.toString(QUuid::WithoutBraces)});
    QString sql = QStringLiteral("SELECT %1 FROM runs r WHERE %2 ORDER BY r.start_time %3, r.id %3")
                      .arg(kRunColumns, where.sql, newest ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QSqlQuery query = m_connection->query();
    if (auto error = exec(query, sql, where.values))
        return *error;
    QList<TestRun> runs;
    while (query.next())
        runs.append(runFromRow(query));
    return runs;
}

StoreResult<QList<TestRun>> ServerRecords::findRuns(const RunFilter& filter, RunOrder order)
{
    return page(filter, order, nullptr, filter.limit);
}

StoreResult<std::optional<TestRun>> ServerRecords::loadRun(const QUuid& id)
{
    QSqlQuery query = m_connection->query();
    if (auto error =
            exec(query, QStringLiteral("SELECT %1 FROM runs r WHERE r.id = CAST(? AS uuid)").arg(kRunColumns),
                 {id.toString(QUuid::WithoutBraces)}))
        return *error;
    if (!query.next())
        return std::optional<TestRun>();
    QList<TestRun> runs{runFromRow(query)};
    query.finish();
    if (auto error = loadSteps(runs))
        return *error;
    return std::optional<TestRun>(runs.first());
}

StoreStatus ServerRecords::forEachRun(const RunFilter& filter, RunOrder order,
                                      const std::function<bool(const TestRun&)>& visit)
{
    // Page by page (the last run of a page starts the next), so that an export of any
    // size holds one page at a time.
    constexpr int kPage = 500;
    int left = filter.limit > 0 ? filter.limit : -1;
    std::optional<TestRun> last;
    while (left != 0) {
        const int size = left > 0 ? std::min(left, kPage) : kPage;
        StoreResult<QList<TestRun>> runs = page(filter, order, last ? &*last : nullptr, size);
        if (!runs)
            return runs.error();
        if (auto error = loadSteps(runs.value()))
            return error;
        for (const TestRun& run : runs.value()) {
            if (!visit(run))
                return std::nullopt;
        }
        if (runs->size() < size)
            return std::nullopt;
        last = runs->last();
        if (left > 0)
            left -= int(runs->size());
    }
    return std::nullopt;
}

StoreStatus ServerRecords::firstRunsBy(const RunFilter& filter, const QString& group, QSqlQuery& query)
{
    const Where inner = whereOf(countedRuns(filter), false, false);
    const Where outer = dayBounds(filter, QStringLiteral("day"));
    return exec(query,
                QStringLiteral("SELECT %1, count(*), count(*) FILTER (WHERE outcome = 'pass')"
                               " FROM (%2) AS first_runs WHERE %3 GROUP BY %1 ORDER BY %1")
                    .arg(group, firstRuns(inner), outer.sql),
                inner.values + outer.values);
}

StoreResult<QList<DayYield>> ServerRecords::firstPassYield(const RunFilter& filter)
{
    QSqlQuery query = m_connection->query();
    if (auto error = firstRunsBy(filter, QStringLiteral("day"), query))
        return *error;
    QList<DayYield> days;
    while (query.next())
        days.append({query.value(0).toDate(), query.value(1).toInt(), query.value(2).toInt()});
    return days;
}

StoreResult<QList<StationYield>> ServerRecords::yieldPerStation(const RunFilter& filter)
{
    QSqlQuery query = m_connection->query();
    if (auto error = firstRunsBy(filter, QStringLiteral("station"), query))
        return *error;
    QList<StationYield> stations;
    while (query.next())
        stations.append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
    return stations;
}

StoreResult<QList<MeasurementFailures>> ServerRecords::failingMeasurements(const RunFilter& filter)
{
    const Where where = whereOf(countedRuns(filter), false, true);
    QSqlQuery query = m_connection->query();
    if (auto error = exec(query, failingMeasurementsSql(where.sql), where.values))
        return *error;
    QList<MeasurementFailures> failures;
    while (query.next())
        failures.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt()});
    return failures;
}

StoreResult<QList<ProfileYield>> ServerRecords::yieldPerProfile(const RunFilter& filter)
{
    QSqlQuery query = m_connection->query();
    if (auto error = firstRunsBy(filter, QStringLiteral("profile"), query))
        return *error;
    QList<ProfileYield> profiles;
    while (query.next())
        profiles.append({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
    return profiles;
}

StoreResult<QList<ReplyTimes>> ServerRecords::replyTimes(const RunFilter& filter)
{
    const Where where = whereOf(countedRuns(filter), false, true);
    QSqlQuery query = m_connection->query();
    if (auto error = exec(
            query,
            QStringLiteral("SELECT s.name, local_day(r.start_time, r.utc_offset_s) AS day, count(*),"
                           " percentile_cont(0.5) WITHIN GROUP (ORDER BY m.number),"
                           " percentile_cont(0.95) WITHIN GROUP (ORDER BY m.number)"
                           " FROM measurements m JOIN steps s ON s.run_id = m.run_id AND s.position = m.step"
                           " JOIN runs r ON r.id = m.run_id WHERE %1 AND %2"
                           " GROUP BY s.name, day ORDER BY s.name, day")
                .arg(kReplyTimeCondition, where.sql),
            where.values))
        return *error;
    QList<ReplyTimes> times;
    while (query.next())
        times.append({query.value(0).toString(), query.value(1).toDate(), query.value(2).toInt(),
                      query.value(3).toDouble(), query.value(4).toDouble()});
    return times;
}

StoreResult<QStringList> ServerRecords::stations()
{
    QSqlQuery query = m_connection->query();
    if (auto error = exec(
            query,
            QStringLiteral("SELECT name FROM stations UNION SELECT DISTINCT station FROM runs ORDER BY 1"),
            {}))
        return *error;
    QStringList names;
    while (query.next())
        names += query.value(0).toString();
    return names;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// The runs as SqlRecords reads them: one, a list, or a walk a page at a time.
#include "SqlRecords.h"

#include "SqlFilter.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <limits>

namespace kv3 {

using namespace sql;

namespace {

// Runs read at a time by a walk over them.
constexpr int kPage = 500;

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
    // Where rows are kept by their run's month, the page's months only: from its first
    // start to its last, a millisecond wider each way (a start is read to the ms).
    QString within;
    QVariantList bounds;
    if (!m_dialect.rowsOfRunsStarted.isEmpty()) {
        qint64 first = std::numeric_limits<qint64>::max(), last = std::numeric_limits<qint64>::min();
        for (const TestRun& run : std::as_const(page.runs)) {
            first = std::min(first, run.start.toMSecsSinceEpoch());
            last = std::max(last, run.start.toMSecsSinceEpoch());
        }
        within = QStringLiteral(" WHERE ") + m_dialect.rowsOfRunsStarted;
        bounds = {m_dialect.instant(first - 1), m_dialect.instant(last + 1)};
    }

    QSqlQuery steps;
    if (auto error =
            select(steps,
                   QStringLiteral("SELECT page.column2, position, name, %1, duration_ms, outcome, reason"
                                  " FROM %2 JOIN steps ON run_id = page.column1%3"
                                  " ORDER BY page.column2, position")
                       .arg(m_dialect.stepStartMs, runs, within),
                   bounds))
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
                                  " FROM %1 JOIN measurements ON run_id = page.column1%2"
                                  " ORDER BY page.column2, step, position")
                       .arg(runs, within),
                   bounds))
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

StoreResult<QStringList> SqlRecords::lines()
{
    if (m_dialect.lineNames.isEmpty())
        return QStringList();
    QSqlQuery query;
    if (auto error = select(query, m_dialect.lineNames, {}))
        return *error;
    QStringList names;
    while (query.next())
        names += query.value(0).toString();
    return names;
}

} // namespace kv3

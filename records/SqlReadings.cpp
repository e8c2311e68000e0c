// SPDX-License-Identifier: GPL-3.0-or-later
// The series of one reading that the control charts are drawn from, the same query on
// the station's file and on the line's server.
#include "SqlFilter.h"
#include "SqlRecords.h"

#include <QSqlError>

namespace kv3 {

using namespace sql;

StoreResult<QList<ReadingPoint>> SqlRecords::readingSeries(const RunFilter& filter, const QString& step,
                                                           const QString& name, const QString& unit)
{
    if (filter.limit <= 0)
        return readingSeriesOf(filter, step, name, unit, 0);
    // The first points of the series: the runs are walked in the order they started and
    // only the first of them read, so that the answer costs the same however long the
    // station's history. A run may hold none of the reading (or several), so the runs
    // read grow until they give the points asked or there are no more.
    for (qint64 runs = filter.limit;; runs *= 4) {
        auto points = readingSeriesOf(filter, step, name, unit, runs);
        if (points && points->size() < filter.limit) {
            auto more = moreRunsThan(filter, runs);
            if (!more)
                return more.error();
            if (more.value())
                continue;
        }
        if (points && points->size() > filter.limit)
            points->resize(filter.limit);
        return points;
    }
}

StoreResult<bool> SqlRecords::moreRunsThan(const RunFilter& filter, qint64 runs)
{
    const Where where = whereOf(m_dialect, countedRuns(filter), kUnit | kDates);
    QSqlQuery query;
    if (auto error =
            select(query,
                   QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM runs r WHERE %1 LIMIT %2) AS n")
                       .arg(where.sql)
                       .arg(runs + 1),
                   where.values))
        return *error;
    if (!query.next())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    return query.value(0).toLongLong() > runs;
}

StoreResult<QList<ReadingPoint>> SqlRecords::readingSeriesOf(const RunFilter& filter, const QString& step,
                                                             const QString& name, const QString& unit,
                                                             qint64 runs)
{
    const Where runWhere = whereOf(m_dialect, countedRuns(filter), kUnit | kDates);
    Where rowWhere;
    addRowDates(rowWhere, m_dialect, filter, QStringLiteral("s"));
    addRowDates(rowWhere, m_dialect, filter, QStringLiteral("m"));
    rowWhere.add(QStringLiteral("s.name = ? AND m.name = ? AND m.unit = ? AND m.number IS NOT NULL"),
                 {step, name, unit});
    // In the order the runs started; runs of the same millisecond by their key, so the
    // file and the server give one order. The station's runs first, in the order of
    // their start, then each one's step and readings by their keys: SQLite takes the
    // tables in the order of a CROSS JOIN, and would otherwise read every reading of
    // the file to find one station's (1.0 s against 0.3 s over a million runs). With a
    // number of runs, only the first ones are read (the index on the station and start
    // walked in order, the server's months one after the other, stopping there).
    const QString order = QStringLiteral("%1, %2").arg(m_dialect.start, m_dialect.runUuid);
    const QString firstRuns = runs > 0
                                  ? QStringLiteral("(SELECT * FROM runs r WHERE %1 ORDER BY %2 LIMIT %3)")
                                        .arg(runWhere.sql, order)
                                        .arg(runs)
                                  : QStringLiteral("runs");
    const QString where = runs > 0 ? rowWhere.sql : runWhere.sql + QStringLiteral(" AND ") + rowWhere.sql;
    const QString sql =
        QStringLiteral(
            "SELECT %1, r.serial, %2, m.number FROM %3 r CROSS JOIN steps s CROSS JOIN measurements m"
            " WHERE %4 AND %5 AND %6 ORDER BY %7, m.step, m.position")
            .arg(m_dialect.runUuid, m_dialect.startMs, firstRuns, m_dialect.stepOfRun,
                 m_dialect.measurementOfStep, where, order);
    QSqlQuery query;
    if (auto error = select(query, sql, runWhere.values + rowWhere.values))
        return *error;
    QList<ReadingPoint> points;
    while (query.next()) {
        points.append({m_dialect.uuidOf(query.value(0)), query.value(1).toString(),
                       query.value(2).toLongLong(), query.value(3).toDouble()});
    }
    if (query.lastError().isValid())
        return m_sql.fault(query.lastError(), m_dialect.reading);
    return points;
}

} // namespace kv3

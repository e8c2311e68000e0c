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
    Where where = whereOf(m_dialect, countedRuns(filter), kUnit | kDates);
    addRowDates(where, m_dialect, filter, QStringLiteral("s"));
    addRowDates(where, m_dialect, filter, QStringLiteral("m"));
    where.add(QStringLiteral("s.name = ? AND m.name = ? AND m.unit = ? AND m.number IS NOT NULL"),
              {step, name, unit});
    // In the order the runs started; runs of the same millisecond by their key, so the
    // file and the server give one order. The station's runs first, in the order of
    // their start, then each one's step and readings by their keys: SQLite takes the
    // tables in the order of a CROSS JOIN, and would otherwise read every reading of
    // the file to find one station's (1.0 s against 0.3 s over a million runs).
    const QString sql =
        QStringLiteral(
            "SELECT %1, r.serial, %2, m.number FROM runs r CROSS JOIN steps s CROSS JOIN measurements m"
            " WHERE %6 AND %7 AND %3 ORDER BY %4, %5, m.step, m.position")
            .arg(m_dialect.runUuid, m_dialect.startMs, where.sql, m_dialect.start, m_dialect.runUuid,
                 m_dialect.stepOfRun, m_dialect.measurementOfStep) +
        (filter.limit > 0 ? QStringLiteral(" LIMIT %1").arg(filter.limit) : QString());
    QSqlQuery query;
    if (auto error = select(query, sql, where.values))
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

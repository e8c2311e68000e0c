// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreOutbox.h"

#include "RecordStore.h"

#include <QSqlError>

namespace kv3 {

StoreResult<qint64> backlogSize(RecordStore& store)
{
    QSqlQuery query = store.connection().query();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM runs WHERE sent = 0 AND outcome IS NOT NULL")) ||
        !query.next())
        return store.connection().fault(query.lastError(), QStringLiteral("read the backlog in"));
    return query.value(0).toLongLong();
}

StoreResult<QList<TestRun>> unsentRuns(RecordStore& store, int limit, const QString& station)
{
    RunFilter filter;
    filter.unsentOnly = true;
    filter.station = station;
    filter.limit = limit;
    QList<TestRun> runs;
    if (auto error = store.forEachRun(filter, RunOrder::OldestFirst, [&](const TestRun& run) {
            runs.append(run);
            return true;
        }))
        return *error;
    return runs;
}

StoreStatus markSent(RecordStore& store, const QList<QUuid>& runs)
{
    SqliteConnection& connection = store.connection();
    const QString doing = QStringLiteral("mark the runs sent in");
    if (auto error = connection.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return error;
    QSqlQuery update = connection.query();
    StoreStatus fault = connection.prepare(update, QStringLiteral("UPDATE runs SET sent = 1 WHERE uuid = ?"));
    for (qsizetype i = 0; !fault && i < runs.size(); ++i) {
        update.bindValue(0, runs[i].toRfc4122());
        if (!update.exec())
            fault = connection.fault(update.lastError(), doing);
    }
    if (!fault)
        fault = connection.exec(QStringLiteral("COMMIT"));
    if (fault)
        connection.exec(QStringLiteral("ROLLBACK"));
    return fault;
}

} // namespace kv3

#include "Outbox.h"

#include "LineConnection.h"
#include "ServerBatch.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"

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
    if (auto error = forEachRun(store, filter, RunOrder::OldestFirst, [&](const TestRun& run) {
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
    StoreStatus fault;
    if (connection.prepare(update, QStringLiteral("UPDATE runs SET sent = 1 WHERE uuid = ?"), fault)) {
        for (const QUuid& run : runs) {
            update.bindValue(0, run.toRfc4122());
            if (!update.exec()) {
                fault = connection.fault(update.lastError(), doing);
                break;
            }
        }
    }
    if (!fault)
        fault = connection.exec(QStringLiteral("COMMIT"));
    if (fault)
        connection.exec(QStringLiteral("ROLLBACK"));
    return fault;
}

StoreStatus sendRuns(LineConnection& server, const QList<TestRun>& runs)
{
    return sendBatch(server, serverBatch(runs));
}

StoreResult<int> forwardBatch(RecordStore& store, LineConnection& server, int batchSize)
{
    const StoreResult<QList<TestRun>> runs = unsentRuns(store, batchSize, server.address().userName());
    if (!runs)
        return runs.error();
    if (runs->isEmpty())
        return 0;
    if (auto error = sendRuns(server, runs.value()))
        return *error;
    QList<QUuid> ids;
    ids.reserve(runs->size());
    for (const TestRun& run : runs.value())
        ids.append(run.id);
    if (auto error = markSent(store, ids))
        return *error;
    return int(ids.size());
}

} // namespace kv3

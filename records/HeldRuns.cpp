// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldRuns.h"

#include "RecordStore.h"

#include <QDateTime>
#include <QSqlError>

namespace kv3 {

namespace {

// Finished, never sent (sent = 0; a run set aside is 2), recorded under another name.
const QString kHeld = QStringLiteral("sent = 0 AND outcome IS NOT NULL AND station <> :station");

} // namespace

StoreResult<QList<HeldStation>> heldRuns(RecordStore& store, const QString& station)
{
    SqliteConnection& connection = store.connection();
    QSqlQuery query = connection.query();
    if (StoreStatus fault =
            connection.prepare(query, QStringLiteral("SELECT station, count(*) AS runs FROM runs WHERE %1"
                                                     " GROUP BY station ORDER BY runs DESC, station")
                                          .arg(kHeld)))
        return *fault;
    query.bindValue(QStringLiteral(":station"), station);
    if (!query.exec())
        return connection.fault(query.lastError(), QStringLiteral("read the held runs in"));
    QList<HeldStation> held;
    while (query.next())
        held.append({query.value(0).toString(), query.value(1).toLongLong()});
    return held;
}

StoreResult<qint64> setAsideRuns(RecordStore& store)
{
    SqliteConnection& connection = store.connection();
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM runs WHERE sent = 2")) || !query.next())
        return connection.fault(query.lastError(), QStringLiteral("read the runs set aside in"));
    return query.value(0).toLongLong();
}

StoreResult<qint64> changeHeldRuns(RecordStore& store, HeldChange change, const QString& station,
                                   const QString& from, const QString& by)
{
    SqliteConnection& connection = store.connection();
    const QString doing = QStringLiteral("change the held runs in");
    const QString which = from.isEmpty() ? kHeld : kHeld + QStringLiteral(" AND station = :from");
    const bool reassign = change == HeldChange::Reassign;
    if (auto error = connection.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return *error;
    auto rollback = [&](const StoreError& error) -> StoreResult<qint64> {
        connection.exec(QStringLiteral("ROLLBACK"));
        return error;
    };
    // The record first, while the runs still carry their recorded station.
    QSqlQuery record = connection.query();
    if (StoreStatus fault = connection.prepare(
            record,
            QStringLiteral(
                "INSERT INTO station_changes (run_id, changed_ms, change, station_before,"
                " station_after, by) SELECT id, :now, :change, station, :after, :by FROM runs WHERE %1")
                .arg(which)))
        return rollback(*fault);
    record.bindValue(QStringLiteral(":now"), QDateTime::currentMSecsSinceEpoch());
    record.bindValue(QStringLiteral(":change"),
                     reassign ? QStringLiteral("reassigned") : QStringLiteral("set-aside"));
    record.bindValue(QStringLiteral(":after"), reassign ? station : QString(QLatin1String("")));
    record.bindValue(QStringLiteral(":by"), by);
    record.bindValue(QStringLiteral(":station"), station);
    if (!from.isEmpty())
        record.bindValue(QStringLiteral(":from"), from);
    if (!record.exec())
        return rollback(connection.fault(record.lastError(), doing));
    const qint64 changed = record.numRowsAffected();

    QSqlQuery update = connection.query();
    if (StoreStatus fault = connection.prepare(
            update,
            QStringLiteral("UPDATE runs SET %1 WHERE %2")
                .arg(reassign ? QStringLiteral("station = :station") : QStringLiteral("sent = 2"), which)))
        return rollback(*fault);
    update.bindValue(QStringLiteral(":station"), station);
    if (!from.isEmpty())
        update.bindValue(QStringLiteral(":from"), from);
    if (!update.exec())
        return rollback(connection.fault(update.lastError(), doing));
    if (update.numRowsAffected() != changed)
        return rollback({StoreError::Kind::Other,
                         QStringLiteral("The held runs changed while they were being changed; try again")});
    if (auto error = connection.exec(QStringLiteral("COMMIT")))
        return rollback(*error);
    return changed;
}

} // namespace kv3

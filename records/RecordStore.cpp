// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordStore.h"

#include "StoreSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>

namespace kv3 {

StoreResult<std::unique_ptr<RecordStore>> RecordStore::open(const QString& path, Access access,
                                                            const Options& options)
{
    auto connection = SqliteConnection::open(
        path,
        access == Access::Write ? SqliteConnection::Access::ReadWrite : SqliteConnection::Access::ReadOnly,
        options, access == Access::Write ? refuseForeignFile : SqliteConnection::Check{});
    if (!connection)
        return connection.error();
    if (auto error =
            access == Access::Write ? migrateSchema(*connection.value()) : checkSchema(*connection.value()))
        return *error;
    return std::unique_ptr<RecordStore>(new RecordStore(std::move(connection.value())));
}

QString RecordStore::description() const
{
    return QDir::toNativeSeparators(path());
}

StoreStatus RecordStore::writeFault(const QSqlQuery& query) const
{
    return m_connection->fault(query.lastError(),
                               QCoreApplication::translate("records", "write the test record to"));
}

StoreStatus RecordStore::prepared(std::optional<QSqlQuery>& query, const char* sql)
{
    if (query)
        return std::nullopt;
    QSqlQuery made = m_connection->query();
    if (StoreStatus fault = m_connection->prepare(made, QString::fromLatin1(sql)))
        return fault;
    query = std::move(made);
    return std::nullopt;
}

// Texts are bound through coalesce(?, ''): Qt binds a null QString as NULL, and an
// empty text is a text.
StoreStatus RecordStore::inTransaction(const std::function<StoreStatus()>& work)
{
    QSqlQuery statement = m_connection->query();
    if (!statement.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return writeFault(statement);
    StoreStatus error = work();
    if (!error) {
        if (statement.exec(QStringLiteral("COMMIT")))
            return std::nullopt;
        error = writeFault(statement);
    }
    m_connection->exec(QStringLiteral("ROLLBACK"));
    return error;
}

StoreResult<RecordStore::RunKey> RecordStore::insertRun(const TestRun& run)
{
    if (run.id.isNull())
        return StoreError{StoreError::Kind::Refused,
                          QCoreApplication::translate("records", "A test record needs a run ID")};
    if (auto fault =
            prepared(m_insertRun, "INSERT INTO runs (uuid, serial, operator, station, version, mode, test, "
                                  "start_ms, utc_offset_s, duration_ms, outcome, reason, profile) VALUES (?, "
                                  "coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), coalesce(?, ''), ?, "
                                  "coalesce(?, ''), ?, ?, ?, ?, coalesce(?, ''), coalesce(?, ''))"))
        return *fault;
    QSqlQuery& insert = *m_insertRun;
    RunKey key{0, run.start.toMSecsSinceEpoch()};
    insert.bindValue(0, run.id.toRfc4122());
    insert.bindValue(1, run.serial);
    insert.bindValue(2, run.operatorName);
    insert.bindValue(3, run.station);
    insert.bindValue(4, run.version);
    insert.bindValue(5, modeName(run.mode));
    insert.bindValue(6, run.test);
    insert.bindValue(7, key.startMs);
    insert.bindValue(8, run.start.offsetFromUtc());
    insert.bindValue(9, run.durationMs);
    insert.bindValue(10, run.outcome ? QVariant(outcomeName(*run.outcome))
                                     : QVariant(QMetaType(QMetaType::QString)));
    insert.bindValue(11, run.reason);
    insert.bindValue(12, run.profile);
    if (!insert.exec())
        return *writeFault(insert);
    key.id = insert.lastInsertId().toLongLong();
    for (int position = 0; position < run.steps.size(); ++position) {
        if (auto error = insertStep(key, position, run.steps[position]))
            return *error;
    }
    return key;
}

StoreStatus RecordStore::insertStep(const RunKey& key, int position, const TestStep& step)
{
    if (auto fault = prepared(m_insertStep, "INSERT INTO steps (run_id, position, name, start_offset_ms, "
                                            "duration_ms, outcome, reason) "
                                            "VALUES (?, ?, coalesce(?, ''), ?, ?, ?, coalesce(?, ''))"))
        return fault;
    QSqlQuery& insert = *m_insertStep;
    insert.bindValue(0, key.id);
    insert.bindValue(1, position);
    insert.bindValue(2, step.name);
    insert.bindValue(3, step.start.isValid() ? step.start.toMSecsSinceEpoch() - key.startMs : 0);
    insert.bindValue(4, step.durationMs);
    insert.bindValue(5, outcomeName(step.outcome));
    insert.bindValue(6, step.reason);
    if (!insert.exec())
        return writeFault(insert);
    if (step.measurements.isEmpty())
        return std::nullopt;

    if (auto fault =
            prepared(m_insertMeasurement, "INSERT INTO measurements (run_id, step, position, name, value, "
                                          "number, unit, limit_value, verdict) VALUES (?, ?, ?, "
                                          "coalesce(?, ''), coalesce(?, ''), ?, coalesce(?, ''), "
                                          "coalesce(?, ''), ?)"))
        return fault;
    QSqlQuery& measurement = *m_insertMeasurement;
    for (int i = 0; i < step.measurements.size(); ++i) {
        const Measurement& m = step.measurements[i];
        measurement.bindValue(0, key.id);
        measurement.bindValue(1, position);
        measurement.bindValue(2, i);
        measurement.bindValue(3, m.name);
        measurement.bindValue(4, m.value);
        measurement.bindValue(5, m.number ? QVariant(*m.number) : QVariant(QMetaType(QMetaType::Double)));
        measurement.bindValue(6, m.unit);
        measurement.bindValue(7, m.limit);
        measurement.bindValue(8, verdictName(m.verdict));
        if (!measurement.exec())
            return writeFault(measurement);
    }
    return std::nullopt;
}

StoreResult<RecordStore::RunKey> RecordStore::runKey(const QUuid& run)
{
    if (const auto found = m_runs.constFind(run); found != m_runs.cend())
        return *found;
    if (auto fault = prepared(m_findRun, "SELECT id, start_ms FROM runs WHERE uuid = ?"))
        return *fault;
    QSqlQuery& query = *m_findRun;
    query.bindValue(0, run.toRfc4122());
    if (!query.exec())
        return *writeFault(query);
    if (!query.next())
        return StoreError{StoreError::Kind::Refused,
                          QCoreApplication::translate("records", "There is no run %1 in the records")
                              .arg(run.toString(QUuid::WithoutBraces))};
    const RunKey key{query.value(0).toLongLong(), query.value(1).toLongLong()};
    query.finish();
    m_runs.insert(run, key);
    return key;
}

StoreStatus RecordStore::beginRun(const TestRun& run)
{
    std::optional<RunKey> written;
    StoreStatus error = inTransaction([&]() -> StoreStatus {
        const StoreResult<RunKey> key = insertRun(run);
        if (!key)
            return key.error();
        written = key.value();
        return std::nullopt;
    });
    if (!error)
        m_runs.insert(run.id, *written);
    return error;
}

StoreStatus RecordStore::writeRuns(const QList<TestRun>& runs)
{
    return inTransaction([&]() -> StoreStatus {
        for (const TestRun& run : runs) {
            if (const StoreResult<RunKey> key = insertRun(run); !key)
                return key.error();
        }
        return std::nullopt;
    });
}

StoreStatus RecordStore::addStep(const QUuid& run, int position, const TestStep& step)
{
    return inTransaction([&]() -> StoreStatus {
        const StoreResult<RunKey> key = runKey(run);
        if (!key)
            return key.error();
        return insertStep(key.value(), position, step);
    });
}

StoreStatus RecordStore::finishRun(const QUuid& run, Outcome outcome, const QString& reason,
                                   qint64 durationMs)
{
    m_runs.remove(run);
    return inTransaction([&]() -> StoreStatus {
        if (auto fault = prepared(m_finishRun,
                                  "UPDATE runs SET outcome = ?, reason = coalesce(?, ''), duration_ms = ? "
                                  "WHERE uuid = ? AND outcome IS NULL"))
            return fault;
        QSqlQuery& update = *m_finishRun;
        update.bindValue(0, outcomeName(outcome));
        update.bindValue(1, reason);
        update.bindValue(2, durationMs);
        update.bindValue(3, run.toRfc4122());
        if (!update.exec())
            return writeFault(update);
        if (update.numRowsAffected() != 1)
            return StoreError{
                StoreError::Kind::Refused,
                QCoreApplication::translate("records", "There is no unfinished run %1 in the records")
                    .arg(run.toString(QUuid::WithoutBraces))};
        return std::nullopt;
    });
}

} // namespace kv3

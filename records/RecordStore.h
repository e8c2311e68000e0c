// SPDX-License-Identifier: GPL-3.0-or-later
// The test records of a station in one SQLite file. Writing commits each piece as it
// ends, with full sync: a run is first written unfinished, then each step as it ends,
// then the run's end, so that a crash or a power cut keeps every finished step and
// leaves the run unfinished.
//
// A store is one connection and belongs to the thread that opened it (RecordWriter
// keeps one on a thread of its own, so that the window never waits on a commit).
// Every fault comes back as a StoreError; nothing here throws. The store answers the
// record queries on its file (SqlRecords), opened for reading or writing.
#pragma once

#include "Record.h"
#include "SqlRecords.h"
#include "SqliteConnection.h"
#include "StoreError.h"

#include <QHash>
#include <QSqlQuery>
#include <functional>
#include <memory>

namespace kv3 {

class RecordStore : public SqlRecords
{
public:
    enum class Access
    {
        Write, // made when missing, brought up to the latest version
        Read,  // must exist; nothing is written
    };
    using Options = SqliteConnection::Options;

    static StoreResult<std::unique_ptr<RecordStore>> open(const QString& path, Access access = Access::Write,
                                                          const Options& options = {});

    const QString& path() const { return m_connection->path(); }
    // The file, as the operator's system writes it.
    QString description() const override;
    SqliteConnection& connection() { return *m_connection; }

    // Writes the run's header as unfinished (its steps, if it has any, go with it).
    StoreStatus beginRun(const TestRun& run);
    // Writes one finished step of a run begun here; position counts from 0.
    StoreStatus addStep(const QUuid& run, int position, const TestStep& step);
    // Writes how the run ended.
    StoreStatus finishRun(const QUuid& run, Outcome outcome, const QString& reason, qint64 durationMs);
    // Writes whole runs, with their steps, in one transaction (imports, fixtures).
    StoreStatus writeRuns(const QList<TestRun>& runs);

private:
    explicit RecordStore(std::unique_ptr<SqliteConnection> connection)
        : SqlRecords(*connection, SqlDialect::sqlite()), m_connection(std::move(connection))
    {
    }

    struct RunKey
    {
        qint64 id = 0;
        qint64 startMs = 0;
    };
    StoreResult<RunKey> runKey(const QUuid& run);
    StoreResult<RunKey> insertRun(const TestRun& run);
    StoreStatus insertStep(const RunKey& key, int position, const TestStep& step);
    StoreStatus inTransaction(const std::function<StoreStatus()>& work);
    StoreStatus writeFault(const QSqlQuery& query) const;
    // The statement, prepared on first use.
    StoreStatus prepared(std::optional<QSqlQuery>& query, const char* sql);

    std::unique_ptr<SqliteConnection> m_connection;
    // Each write's statements, prepared once (declared after the connection, so they
    // end before it does).
    std::optional<QSqlQuery> m_insertRun, m_insertStep, m_insertMeasurement, m_finishRun, m_findRun;
    QHash<QUuid, RunKey> m_runs; // the runs begun through this store
};

} // namespace kv3

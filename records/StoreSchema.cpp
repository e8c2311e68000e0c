// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreSchema.h"

#include "SqliteConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QStringList>
#include <array>

namespace kv3 {

namespace {

// kMigrations[n] takes a file from version n to version n + 1. Never change one that
// has shipped: add the next, and give checkSchema the views that read an earlier file
// as the new version would.
const std::array<QStringList, kLatestSchemaVersion> kMigrations{
    // 0 → 1: runs, their steps and the steps' measurements. Times are milliseconds
    // since 1970 UTC, with the station's offset from UTC kept beside them; a step's
    // start is counted from its run's. A run without an outcome is unfinished.
    QStringList{
        QStringLiteral("CREATE TABLE runs ("
                       " id INTEGER PRIMARY KEY,"
                       " uuid BLOB NOT NULL UNIQUE CHECK (length(uuid) = 16),"
                       " serial TEXT NOT NULL,"
                       " operator TEXT NOT NULL,"
                       " station TEXT NOT NULL,"
                       " version TEXT NOT NULL,"
                       " mode TEXT NOT NULL CHECK (mode IN ('production', 'demo')),"
                       " test TEXT NOT NULL,"
                       " start_ms INTEGER NOT NULL,"
                       " utc_offset_s INTEGER NOT NULL,"
                       " duration_ms INTEGER NOT NULL DEFAULT 0,"
                       " outcome TEXT CHECK (outcome IN ('pass', 'fail', 'aborted', 'not-ready', 'error')),"
                       " reason TEXT NOT NULL DEFAULT '')"),
        // A unit's history, and each unit's first run for the yield.
        QStringLiteral("CREATE INDEX runs_by_serial ON runs (serial, start_ms, outcome, utc_offset_s)"),
        QStringLiteral("CREATE INDEX runs_by_start ON runs (start_ms)"),
        QStringLiteral("CREATE TABLE steps ("
                       " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                       " position INTEGER NOT NULL,"
                       " name TEXT NOT NULL,"
                       " start_offset_ms INTEGER NOT NULL,"
                       " duration_ms INTEGER NOT NULL,"
                       " outcome TEXT NOT NULL"
                       "  CHECK (outcome IN ('pass', 'fail', 'aborted', 'not-ready', 'error')),"
                       " reason TEXT NOT NULL DEFAULT '',"
                       " PRIMARY KEY (run_id, position)) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE measurements ("
                       " run_id INTEGER NOT NULL,"
                       " step INTEGER NOT NULL,"
                       " position INTEGER NOT NULL,"
                       " name TEXT NOT NULL,"
                       " value TEXT NOT NULL,"
                       " number REAL,"
                       " unit TEXT NOT NULL DEFAULT '',"
                       " PRIMARY KEY (run_id, step, position),"
                       " FOREIGN KEY (run_id, step) REFERENCES steps (run_id, position) ON DELETE CASCADE)"
                       " WITHOUT ROWID"),
    },
    // 1 → 2: whether a finished run is on the line's server yet (the outbox).
    QStringList{
        QStringLiteral("ALTER TABLE runs ADD COLUMN sent INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral(
            "CREATE INDEX runs_unsent ON runs (start_ms, id) WHERE sent = 0 AND outcome IS NOT NULL"),
    },
    // 2 → 3: the test profile a run was judged by, and each measurement's limit and
    // verdict. Earlier rows had no profile: they stay valid as unchecked.
    QStringList{
        QStringLiteral("ALTER TABLE runs ADD COLUMN profile TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE measurements ADD COLUMN limit_value TEXT NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE measurements ADD COLUMN verdict TEXT NOT NULL DEFAULT 'unchecked'"
                       " CHECK (verdict IN ('unchecked', 'pass', 'fail'))"),
    },
    // 3 → 4: what the line engineer did with runs the server would not take for their
    // station (HeldRuns.h): re-assigned to the station, or set aside (sent = 2: kept
    // here, never sent). One row per run and change.
    QStringList{
        QStringLiteral("CREATE TABLE station_changes ("
                       " run_id INTEGER NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
                       " changed_ms INTEGER NOT NULL,"
                       " change TEXT NOT NULL CHECK (change IN ('reassigned', 'set-aside')),"
                       " station_before TEXT NOT NULL,"
                       " station_after TEXT NOT NULL,"
                       " by TEXT NOT NULL)"),
    },
};

// The file's version: 0 for an empty file, -1 for an SQLite file of another program.
// doing says what a fault stops ("write the test record to" where the file is opened to
// be written: a station writing to a read-only folder is told it cannot write).
StoreResult<int> fileVersion(SqliteConnection& connection, const QString& doing)
{
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT count(*), sum(name = 'schema_version') FROM sqlite_master")) ||
        !query.next())
        return connection.fault(query.lastError(), doing);
    const int objects = query.value(0).toInt();
    if (objects == 0)
        return 0;
    if (query.value(1).toInt() == 0)
        return -1;
    if (!query.exec(QStringLiteral("SELECT max(version) FROM schema_version")) || !query.next())
        return connection.fault(query.lastError(), doing);
    return query.value(0).toInt();
}

StoreStatus usable(SqliteConnection& connection, int version)
{
    const QString shown = QDir::toNativeSeparators(connection.path());
    if (version < 0)
        return StoreError{StoreError::Kind::NotADatabase,
                          QCoreApplication::translate(
                              "records", "\"%1\" is a database of another program, not a record database")
                              .arg(shown)};
    if (version > kLatestSchemaVersion)
        return StoreError{StoreError::Kind::NewerSchema,
                          QCoreApplication::translate("records",
                                                      "\"%1\" was made by a newer version of this software "
                                                      "(database version %2, this one knows %3)")
                              .arg(shown)
                              .arg(version)
                              .arg(kLatestSchemaVersion)};
    return std::nullopt;
}

QString writing()
{
    return QCoreApplication::translate("records", "write the test record to");
}

} // namespace

StoreStatus refuseForeignFile(SqliteConnection& connection)
{
    const StoreResult<int> version = fileVersion(connection, writing());
    if (!version)
        return version.error();
    return usable(connection, version.value());
}

StoreStatus migrateSchema(SqliteConnection& connection)
{
    // Taking the write lock first means that two programs opening a new file at once
    // cannot both make its tables.
    if (auto error = connection.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return error;
    auto rollback = [&](StoreStatus error) {
        connection.exec(QStringLiteral("ROLLBACK"));
        return error;
    };
    const StoreResult<int> version = fileVersion(connection, writing());
    if (!version)
        return rollback(version.error());
    if (auto error = usable(connection, version.value()))
        return rollback(error);
    if (version.value() == kLatestSchemaVersion)
        return rollback(std::nullopt);

    if (version.value() == 0) {
        if (auto error =
                connection.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")))
            return rollback(error);
        if (auto error = connection.exec(QStringLiteral("INSERT INTO schema_version VALUES (0)")))
            return rollback(error);
    }
    for (int from = version.value(); from < kLatestSchemaVersion; ++from) {
        for (const QString& statement : kMigrations[from]) {
            if (auto error = connection.exec(statement))
                return rollback(error);
        }
    }
    if (auto error = connection.exec(
            QStringLiteral("UPDATE schema_version SET version = %1").arg(kLatestSchemaVersion)))
        return rollback(error);
    if (auto error = connection.exec(QStringLiteral("COMMIT")))
        return rollback(error);
    return std::nullopt;
}

StoreStatus checkSchema(SqliteConnection& connection)
{
    const StoreResult<int> version = fileVersion(connection, QStringLiteral("read the record database"));
    if (!version)
        return version.error();
    if (version.value() == 0)
        return StoreError{StoreError::Kind::NotADatabase,
                          QStringLiteral("\"%1\" holds no test records yet")
                              .arg(QDir::toNativeSeparators(connection.path()))};
    if (auto error = usable(connection, version.value()))
        return error;
    // An earlier version is read as it stands (an archive may be read-only): views of
    // this connection's own, in its temporary schema, stand in for its tables with the
    // columns it lacks, as its migration would give them. Nothing is written to the file.
    QStringList views;
    if (version.value() < 2)
        views << QStringLiteral("CREATE TEMP VIEW runs AS SELECT *, 0 AS sent, '' AS profile FROM main.runs");
    else if (version.value() < 3)
        views << QStringLiteral("CREATE TEMP VIEW runs AS SELECT *, '' AS profile FROM main.runs");
    if (version.value() < 3)
        views << QStringLiteral("CREATE TEMP VIEW measurements AS SELECT *, '' AS limit_value, "
                                "'unchecked' AS verdict FROM main.measurements");
    for (const QString& view : views) {
        if (auto error = connection.exec(view))
            return error;
    }
    return std::nullopt;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqliteConnection.h"

#include "SqlDrivers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <QUrl>

namespace kv3 {

namespace {

// SQLite's primary result codes (the low byte of an extended code).
enum SqliteCode
{
    kBusy = 5,
    kLocked = 6,
    kReadOnly = 8,
    kCorrupt = 11,
    kFull = 13,
    kCantOpen = 14,
    kNotADatabase = 26,
};

StoreError::Kind kindOf(int code)
{
    switch (code & 0xff) {
    case kBusy:
    case kLocked:
        return StoreError::Kind::Locked;
    case kReadOnly:
        return StoreError::Kind::ReadOnly;
    case kFull:
        return StoreError::Kind::DiskFull;
    case kCorrupt:
    case kNotADatabase:
        return StoreError::Kind::NotADatabase;
    case kCantOpen:
        return StoreError::Kind::CannotOpen;
    default:
        return StoreError::Kind::Other;
    }
}

QString explanation(StoreError::Kind kind, const QString& sqliteText)
{
    switch (kind) {
    case StoreError::Kind::Locked:
        return QCoreApplication::translate("records", "another program holds the database locked");
    case StoreError::Kind::ReadOnly:
        return QCoreApplication::translate("records", "the database is read-only");
    case StoreError::Kind::DiskFull:
        return QCoreApplication::translate("records", "the disk is full");
    case StoreError::Kind::NotADatabase:
        return QCoreApplication::translate("records", "the file is not a record database or is damaged");
    case StoreError::Kind::CannotOpen:
        return QCoreApplication::translate("records", "the file cannot be opened");
    default:
        return sqliteText.isEmpty() ? QCoreApplication::translate("records", "unknown fault") : sqliteText;
    }
}

} // namespace

StoreError SqliteConnection::fault(const QSqlError& error, const QString& doing) const
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    const StoreError::Kind kind = numeric ? kindOf(code) : StoreError::Kind::Other;
    const QString sqliteText = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // SQLite cannot open a file in write-ahead log mode whose folder cannot be written
    // (its log and index go beside it): say so, rather than that the file cannot be.
    const QString why =
        kind == StoreError::Kind::CannotOpen && !QFileInfo(QFileInfo(m_path).absolutePath()).isWritable()
            ? QCoreApplication::translate("records",
                                          "its folder cannot be written (a read-only mount or share)")
            : explanation(kind, sqliteText);
    return {kind, QCoreApplication::translate("records", "Cannot %1 \"%2\": %3")
                      .arg(doing, QDir::toNativeSeparators(m_path), why)};
}

StoreResult<std::unique_ptr<SqliteConnection>>
SqliteConnection::open(const QString& path, Access access, const Options& options, const Check& beforeChanges)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!sqlDriverAvailable(QStringLiteral("QSQLITE")))
        return StoreError{
            StoreError::Kind::CannotOpen,
            QCoreApplication::translate("records", "Cannot open \"%1\": Qt's SQLite driver is not installed")
                .arg(shown)};
    const QFileInfo file(path);
    if (access == Access::ReadOnly && !file.exists())
        return StoreError{
            StoreError::Kind::CannotOpen,
            QCoreApplication::translate("records", "There is no record database \"%1\"").arg(shown)};
    if (file.isDir())
        return StoreError{
            StoreError::Kind::CannotOpen,
            QCoreApplication::translate("records", "Cannot open \"%1\": it is a folder").arg(shown)};
    if (access == Access::ReadWrite && !QDir().mkpath(file.absolutePath()))
        return StoreError{
            StoreError::Kind::CannotOpen,
            QCoreApplication::translate("records", "Cannot make the folder of \"%1\"").arg(shown)};

    auto connection = connect(path, access, options, false);
    if (!connection)
        return connection;
    if (beforeChanges) {
        if (StoreStatus refused = beforeChanges(*connection.value()))
            return {std::move(*refused)};
    }
    if (access == Access::ReadOnly) {
        StoreStatus error = connection.value()->exec(QStringLiteral("PRAGMA schema_version"));
        // A file in write-ahead log mode is read through its index beside it (-shm):
        // where that cannot be made, nobody with this folder's rights writes the file
        // either, so it is read as it stands.
        const bool cannotMakeIndex = error && (error->kind == StoreError::Kind::ReadOnly ||
                                               error->kind == StoreError::Kind::CannotOpen);
        if (cannotMakeIndex && !QFileInfo(file.absolutePath()).isWritable()) {
            // Read as it stands, the file would lose whatever its write-ahead log holds
            // that is not in it yet (runs of the last minutes, or all but the first): a
            // log beside it is refused, never read as fewer runs.
            const QString log = path + QStringLiteral("-wal");
            if (QFileInfo(log).size() > 0)
                return StoreError{
                    StoreError::Kind::ReadOnly,
                    QCoreApplication::translate(
                        "records", "Cannot %1 \"%2\": its write-ahead log (%3) is beside it without its "
                                   "index (%4), which a read-only folder cannot hold; read it where it can "
                                   "be written")
                        .arg(QCoreApplication::translate("records", "read"), shown,
                             QDir::toNativeSeparators(log),
                             QDir::toNativeSeparators(path + QStringLiteral("-shm")))};
            connection = connect(path, access, options, true);
            if (!connection)
                return connection;
            error = connection.value()->exec(QStringLiteral("PRAGMA schema_version"));
        }
        if (error)
            return {std::move(*error)};
        return connection;
    }
    return switchToWriteAheadLog(std::move(connection.value()), options);
}

StoreResult<std::unique_ptr<SqliteConnection>>
SqliteConnection::connect(const QString& path, Access access, const Options& options, bool immutable)
{
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(path));
    QSqlDatabase db = connection->database();
    QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeout.count());
    if (access == Access::ReadOnly)
        connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    if (immutable) {
        db.setDatabaseName(
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?immutable=1"));
        connectOptions += QStringLiteral(";QSQLITE_OPEN_URI");
    } else {
        db.setDatabaseName(path);
    }
    db.setConnectOptions(connectOptions);
    if (!db.open())
        return connection->fault(db.lastError(),
                                 QCoreApplication::translate("records", "open the record database"));
    // SQLite opens lazily: the first statement is the first to read the file, so a file
    // that is no database fails here.
    if (StoreStatus error = connection->exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return {std::move(*error)};
    return {std::move(connection)};
}

StoreResult<std::unique_ptr<SqliteConnection>>
SqliteConnection::switchToWriteAheadLog(std::unique_ptr<SqliteConnection> connection, const Options& options)
{
    const QString shown = QDir::toNativeSeparators(connection->m_path);
    QStringList pragmas{QStringLiteral("PRAGMA journal_mode = WAL"),
                        // Each commit reaches the disk before it returns: a power cut keeps it.
                        QStringLiteral("PRAGMA synchronous = FULL")};
    if (options.sizeLimit > 0)
        pragmas +=
            QStringLiteral("PRAGMA max_page_count = %1").arg(std::max<qint64>(1, options.sizeLimit / 4096));
    const QString toWal = pragmas.front();
    for (const QString& pragma : pragmas) {
        StoreStatus error = connection->exec(pragma);
        // Two programs opening a new file at once: SQLite switches to the write-ahead
        // log inside a read, where it does not wait for a lock, so one of them is told
        // "locked" at once. It waits here instead, up to the busy time-out.
        const auto locked = [&] { return error && error->kind == StoreError::Kind::Locked; };
        if (locked() && pragma == toWal) {
            QElapsedTimer waited;
            waited.start();
            while (locked() && waited.elapsed() < options.busyTimeout.count()) {
                QThread::msleep(10);
                error = connection->exec(pragma);
            }
        }
        if (error)
            return {std::move(*error)};
    }
    QSqlQuery mode = connection->query();
    if (!mode.exec(QStringLiteral("PRAGMA journal_mode")) || !mode.next())
        return connection->fault(mode.lastError(),
                                 QCoreApplication::translate("records", "open the record database"));
    if (mode.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
        return StoreError{StoreError::Kind::Other,
                          QCoreApplication::translate(
                              "records", "Cannot open \"%1\" with a write-ahead log (journal mode %2)")
                              .arg(shown, mode.value(0).toString())};
    return {std::move(connection)};
}

SqliteConnection::SqliteConnection(QString path)
    : SqlConnection(QStringLiteral("QSQLITE"), QStringLiteral("kv3-records-")), m_path(std::move(path))
{
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// One connection to an SQLite file, and the one place where SQLite's faults become
// StoreErrors. A connection belongs to the thread that opened it: use and destroy it
// there.
#pragma once

#include "SqlConnection.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kv3 {

class SqliteConnection : public SqlConnection
{
public:
    enum class Access
    {
        ReadWrite, // made when missing (its folder too), write-ahead log, full sync
        ReadOnly,  // must exist; nothing is written
    };

    struct Options
    {
        // How long a statement waits for another program's lock before it fails.
        std::chrono::milliseconds busyTimeout{2000};
        // At most this many bytes of database (SQLite's page limit; 0: none). A write
        // beyond it fails as on a full disk.
        qint64 sizeLimit = 0;
    };

    // Runs before anything changes the file (before the switch to the write-ahead log):
    // a fault it returns refuses the file untouched.
    using Check = std::function<StoreStatus(SqliteConnection&)>;

    // A file to read in a folder that cannot be written (a share, a read-only mount)
    // whose write-ahead log's index cannot be made is read as immutable, unless a log is
    // beside it: what the log holds would be lost, so the file is refused.
    static StoreResult<std::unique_ptr<SqliteConnection>>
    open(const QString& path, Access access, const Options& options, const Check& beforeChanges = {});

    const QString& path() const { return m_path; }
    // The fault behind a Qt SQL error, with what was being done ("write the record").
    StoreError fault(const QSqlError& error, const QString& doing) const override;

private:
    explicit SqliteConnection(QString path);
    static StoreResult<std::unique_ptr<SqliteConnection>> connect(const QString& path, Access access,
                                                                  const Options& options, bool immutable);
    static StoreResult<std::unique_ptr<SqliteConnection>>
    switchToWriteAheadLog(std::unique_ptr<SqliteConnection> connection, const Options& options);

    QString m_path;
};

} // namespace kv3

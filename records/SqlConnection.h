// SPDX-License-Identifier: GPL-3.0-or-later
// One Qt SQL connection, whatever its database: its unique name in Qt SQL's list, its
// queries, its statements, and its end. What a kind of database adds (opening a file
// with a write-ahead log, a server's password and time limits) and how its faults read
// for the operator is the kind's own (SqliteConnection, line/LineConnection). A
// connection belongs to the thread that opened it: use and destroy it there.
#pragma once

#include "StoreError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class QSqlError;

namespace kv3 {

class SqlConnection
{
public:
    virtual ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    QSqlDatabase database() const;
    // A query on this connection, forward only (nothing is kept behind the cursor).
    QSqlQuery query() const;

    // Runs one statement that returns nothing worth keeping; a fault says what was
    // being done ("send the runs").
    StoreStatus exec(const QString& sql, const QString& doing = QStringLiteral("use the record database"));
    // Prepares sql on query the same way.
    StoreStatus prepare(QSqlQuery& query, const QString& sql,
                        const QString& doing = QStringLiteral("use the record database")) const;

    // The fault behind a Qt SQL error, with what was being done.
    virtual StoreError fault(const QSqlError& error, const QString& doing) const = 0;

protected:
    // namePrefix starts the connection's name in Qt SQL's list ("kv3-records-").
    SqlConnection(const QString& driver, const QString& namePrefix);
    // The fault of a statement that cannot run at all (a connection Qt has closed),
    // before Qt is asked; none by default.
    virtual StoreStatus unusable(const QString& doing) const;

private:
    QString m_name; // Qt SQL's name for the connection
};

} // namespace kv3

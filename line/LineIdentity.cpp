// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineIdentity.h"

#include "LineConnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kv3 {

namespace {

const QString kNaming = QStringLiteral("name the line on");

} // namespace

QString lineNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A line needs a name");
    if (name.toUtf8().size() > 63)
        return QStringLiteral("The line name \"%1\" is longer than 63 bytes").arg(name);
    if (name.trimmed() != name)
        return QStringLiteral("The line name \"%1\" begins or ends with a blank").arg(name);
    for (const QChar c : name) {
        if (!c.isPrint())
            return QStringLiteral("The line name holds a character that is not printed");
    }
    if (name.startsWith(QStringLiteral("pg_")))
        return QStringLiteral("Names beginning with \"pg_\" belong to the server");
    return {};
}

StoreResult<QString> lineName(LineConnection& connection)
{
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT to_regclass('line_identity') IS NOT NULL")) || !query.next())
        return connection.fault(query.lastError(), QStringLiteral("read the line's name on"));
    if (!query.value(0).toBool())
        return QString();
    if (!query.exec(QStringLiteral("SELECT name FROM line_identity")))
        return connection.fault(query.lastError(), QStringLiteral("read the line's name on"));
    return query.next() ? query.value(0).toString() : QString();
}

StoreResult<QString> nameLine(LineConnection& connection, const QString& name)
{
    if (const QString problem = lineNameProblem(name); !problem.isEmpty())
        return StoreError{StoreError::Kind::Refused, problem};
    const StoreResult<QString> current = lineName(connection);
    if (!current)
        return current.error();
    if (current.value() == name)
        return QStringLiteral("the line \"%1\"").arg(name);
    if (!current.value().isEmpty())
        return StoreError{StoreError::Kind::Refused,
                          QStringLiteral("The server at %1 is the line \"%2\" and keeps that name: its runs "
                                         "carry it wherever they were sent")
                              .arg(connection.address().where(), current.value())};
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("UPDATE line_identity SET name = ?"));
    query.addBindValue(name);
    if (!query.exec())
        return connection.fault(query.lastError(), kNaming);
    query.prepare(QStringLiteral("UPDATE runs SET line = ? WHERE line IS DISTINCT FROM ?"));
    query.addBindValue(name);
    query.addBindValue(name);
    if (!query.exec())
        return connection.fault(query.lastError(), kNaming);
    const int runs = query.numRowsAffected();
    return QStringLiteral("named the line \"%1\" (%2 %3 named so)")
        .arg(name)
        .arg(runs)
        .arg(runs == 1 ? QStringLiteral("run") : QStringLiteral("runs"));
}

} // namespace kv3

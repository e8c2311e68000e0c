// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlConnection.h"

#include <QSqlError>
#include <QUuid>

namespace kv3 {

SqlConnection::SqlConnection(const QString& driver, const QString& namePrefix)
    : m_name(namePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase::addDatabase(driver, m_name);
}

SqlConnection::~SqlConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase SqlConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery SqlConnection::query() const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    return query;
}

StoreStatus SqlConnection::unusable(const QString&) const
{
    return std::nullopt;
}

StoreStatus SqlConnection::exec(const QString& sql, const QString& doing)
{
    QSqlQuery query = this->query();
    if (StoreStatus error = unusable(doing))
        return error;
    if (!query.exec(sql))
        return fault(query.lastError(), doing);
    return std::nullopt;
}

StoreStatus SqlConnection::prepare(QSqlQuery& query, const QString& sql, const QString& doing) const
{
    if (StoreStatus error = unusable(doing))
        return error;
    if (!query.prepare(sql))
        return fault(query.lastError(), doing);
    return std::nullopt;
}

} // namespace kv3

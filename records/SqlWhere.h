// SPDX-License-Identifier: GPL-3.0-or-later
// A WHERE clause built a condition at a time, with the values it binds in order: the
// record file's queries and the line server's share it.
#pragma once

#include <QString>
#include <QVariantList>

namespace kv3 {

struct SqlWhere
{
    QString sql; // "1" for SQLite, "true" for PostgreSQL: every row
    QVariantList values;

    void add(const QString& condition, const QVariantList& bound = {})
    {
        sql += QStringLiteral(" AND ") + condition;
        values += bound;
    }
};

} // namespace kv3

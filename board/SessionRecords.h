// SPDX-License-Identifier: GPL-3.0-or-later
// The records' questions (SqlRecords) asked on the board's own read-only session, so that
// the pages read through the one connection that LineSession keeps and reopens.
#pragma once

#include "line/LineConnection.h"
#include "records/SqlRecords.h"

namespace board {

class SessionRecords : public kv3::SqlRecords
{
public:
    explicit SessionRecords(kv3::LineConnection& connection)
        : SqlRecords(connection, kv3::SqlDialect::postgres())
    {
    }

    QString description() const override
    {
        return QStringLiteral("the board's session on the line's server");
    }
};

} // namespace board

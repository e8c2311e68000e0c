// SPDX-License-Identifier: GPL-3.0-or-later
// The line's records as the server holds them, read through a viewer's (or any
// reader's) login: the same questions as a station's file answers (SqlRecords, in
// PostgreSQL's dialect).
#pragma once

#include "LineConnection.h"
#include "records/SqlRecords.h"

namespace kv3 {

class ServerRecords : public SqlRecords
{
public:
    static StoreResult<std::unique_ptr<ServerRecords>> open(const QString& uri,
                                                            const LineConnection::Options& options = {});

    // The server's URI.
    QString description() const override;

private:
    explicit ServerRecords(std::unique_ptr<LineConnection> connection)
        : SqlRecords(*connection, SqlDialect::postgres()), m_connection(std::move(connection))
    {
    }

    std::unique_ptr<LineConnection> m_connection;
};

} // namespace kv3

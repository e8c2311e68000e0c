// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerRecords.h"

#include "ServerSchema.h"

namespace kv3 {

StoreResult<std::unique_ptr<ServerRecords>> ServerRecords::open(const QString& uri,
                                                                const LineConnection::Options& options)
{
    const auto address = parseLineAddress(uri);
    if (!address)
        return address.error();
    auto connection = LineConnection::open(address.value(), options);
    if (!connection)
        return connection.error();
    const StoreResult<int> version = serverSchemaVersion(*connection.value());
    if (!version)
        return version.error();
    if (version.value() == 0)
        return StoreError{
            StoreError::Kind::NotADatabase,
            QStringLiteral("The server at %1 holds no test records (kv3-test server-setup makes them)")
                .arg(address->where())};
    return std::unique_ptr<ServerRecords>(new ServerRecords(std::move(connection.value())));
}

QString ServerRecords::description() const
{
    return m_connection->address().uri;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerConnection.h"

namespace station {

std::unique_ptr<kv3::LineConnection> connectToServer(const QString& uri, QIODevice& err)
{
    const auto address = kv3::parseLineAddress(uri);
    if (!address) {
        err.write(QStringLiteral("kv3-test: %1\n").arg(address.error().message).toUtf8());
        return nullptr;
    }
    auto connection = kv3::LineConnection::open(address.value());
    if (!connection) {
        err.write(QStringLiteral("kv3-test: %1\n").arg(connection.error().message).toUtf8());
        return nullptr;
    }
    return std::move(connection.value());
}

} // namespace station

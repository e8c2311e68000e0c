// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace testservers {

ServerEnv readServerEnv(const QString& envFile)
{
    ServerEnv server;
    QFile env(envFile);
    if (!env.open(QIODevice::ReadOnly))
        return server;
    for (const QByteArray& line : env.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (key == "KV3_PG_HOST")
            server.host = value;
        else if (key == "KV3_PG_PORT")
            server.port = value.toInt();
        else if (key == "KV3_PG_SOCKET")
            server.socket = value;
        else if (key == "KV3_PG_ADMIN")
            server.admin = value;
        else if (key == "KV3_PG_CA")
            server.ca = value;
    }
    return server;
}

std::unique_ptr<kv3::LineConnection> connectOrFail(const QString& uri)
{
    const auto address = kv3::parseLineAddress(uri);
    if (!address) {
        ADD_FAILURE() << address.error().message.toStdString();
        return nullptr;
    }
    auto connection = kv3::LineConnection::open(address.value());
    if (!connection) {
        ADD_FAILURE() << connection.error().message.toStdString();
        return nullptr;
    }
    return std::move(connection.value());
}

} // namespace testservers

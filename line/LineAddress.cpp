// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineAddress.h"

#include <QUrl>
#include <QUrlQuery>

namespace kv3 {

namespace {

// The libpq parameters an address may carry besides host, port, dbname and user.
const QStringList kKnownParameters{
    QStringLiteral("sslmode"),
    QStringLiteral("sslrootcert"),
    QStringLiteral("sslcert"),
    QStringLiteral("sslkey"),
    QStringLiteral("sslcrl"),
    QStringLiteral("application_name"),
    QStringLiteral("connect_timeout"),
    QStringLiteral("passfile"),
    QStringLiteral("target_session_attrs"),
    QStringLiteral("keepalives_idle"),
    QStringLiteral("tcp_user_timeout"),
    QStringLiteral("client_encoding"),
};

StoreError refused(const QString& why)
{
    return {StoreError::Kind::Refused, QStringLiteral("The server address is not usable: %1").arg(why)};
}

QString loginName()
{
    for (const char* variable : {"PGUSER", "USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

} // namespace

QString LineAddress::parameter(const QString& key) const
{
    for (const auto& [name, value] : parameters) {
        if (name == key)
            return value;
    }
    return {};
}

QString LineAddress::userName() const
{
    return user.isEmpty() ? loginName() : user;
}

QString LineAddress::databaseName() const
{
    return database.isEmpty() ? userName() : database;
}

QString LineAddress::where() const
{
    return QStringLiteral("%1:%2").arg(host.isEmpty() ? QStringLiteral("localhost") : host).arg(port);
}

StoreResult<LineAddress> parseLineAddress(const QString& uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (uri.trimmed().isEmpty())
        return refused(QStringLiteral("it is empty"));
    if (!url.isValid() || (url.scheme() != u"postgresql" && url.scheme() != u"postgres"))
        return refused(QStringLiteral("it is no URI of the form postgresql://user@host:port/database"));
    if (!url.password().isEmpty())
        return refused(QStringLiteral("it holds a password; the password belongs in the password file "
                                      "(PGPASSFILE or ~/.pgpass)"));
    LineAddress address;
    address.uri = uri;
    address.host = url.host(QUrl::FullyDecoded);
    address.user = url.userName(QUrl::FullyDecoded);
    address.database = url.path(QUrl::FullyDecoded).mid(1);
    if (url.port() > 0)
        address.port = url.port();
    if (address.host.contains(u',') || address.database.contains(u'/'))
        return refused(QStringLiteral("one host and one database only"));

    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == u"password")
            return refused(QStringLiteral("it holds a password; the password belongs in the password file "
                                          "(PGPASSFILE or ~/.pgpass)"));
        // Qt's PostgreSQL driver joins its options with blanks, taking ';' for one.
        if (value.contains(u';') || value.contains(u'\n'))
            return refused(QStringLiteral("the parameter %1 holds ';' or a line break").arg(key));
        if (key == u"host") {
            address.host = value;
        } else if (key == u"port") {
            bool number = false;
            address.port = value.toInt(&number);
            if (!number || address.port <= 0 || address.port > 65535)
                return refused(QStringLiteral("its port is no port number"));
        } else if (key == u"dbname") {
            address.database = value;
        } else if (key == u"user") {
            address.user = value;
        } else if (kKnownParameters.contains(key)) {
            address.parameters.append({key, value});
        } else {
            return refused(QStringLiteral("unknown parameter \"%1\"").arg(key));
        }
    }
    return address;
}

} // namespace kv3

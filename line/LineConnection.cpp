// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineConnection.h"

#include "PasswordFile.h"
#include "records/SqlDrivers.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

namespace kv3 {

namespace {

// A value in libpq's key=value form.
QString quoted(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

// A value of a command-line option in libpq's options, where a blank ends a value.
QString optionValue(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\")).replace(u' ', QStringLiteral("\\ "));
    return value;
}

QString connectOptions(const LineAddress& address, const LineConnection::Options& options)
{
    using namespace std::chrono;
    const qint64 statementMs = std::max<qint64>(1, options.statementTimeout.count());
    const qint64 idleS = std::max<qint64>(1, duration_cast<seconds>(options.statementTimeout).count() / 3);
    // Notices (a policy replaced at set-up, say) are no message for the operator.
    QString serverOptions =
        QStringLiteral("-c statement_timeout=%1 -c client_min_messages=warning").arg(statementMs);
    // The viewers' row-level security reads it (ServerSchema.cpp).
    if (!address.line.isEmpty())
        serverOptions += QStringLiteral(" -c kv3.line=") + optionValue(address.line);
    QStringList parts{
        QStringLiteral("connect_timeout=%1").arg(std::max<qint64>(2, options.connectTimeout.count())),
        QStringLiteral("options=%1").arg(quoted(serverOptions)),
        QStringLiteral("keepalives=1"),
        QStringLiteral("keepalives_idle=%1").arg(idleS),
        QStringLiteral("keepalives_interval=%1").arg(idleS),
        QStringLiteral("keepalives_count=2"),
        QStringLiteral("tcp_user_timeout=%1").arg(statementMs),
        QStringLiteral("application_name=kv3-bench"),
    };
    for (const auto& [key, value] : address.parameters) {
        if (key != u"connect_timeout" && key != u"passfile")
            parts += key + u'=' + quoted(value);
    }
    return parts.join(u' ');
}

// SQLSTATE classes and codes that say what happened.
bool isState(const QSqlError& error, const char* state)
{
    return error.nativeErrorCode() == QLatin1StringView(state);
}

} // namespace

StoreResult<std::unique_ptr<LineConnection>> LineConnection::open(const LineAddress& address,
                                                                  const Options& options)
{
    if (!sqlDriverAvailable(QStringLiteral("QPSQL")))
        return StoreError{
            StoreError::Kind::CannotOpen,
            QStringLiteral("Cannot reach the server at %1: Qt's PostgreSQL driver is not installed")
                .arg(address.where())};
    const StoreResult<PasswordLookup> password = lookUpPassword(address);
    if (!password)
        return password.error();

    std::unique_ptr<LineConnection> connection(new LineConnection(address, options));
    connection->m_passwordFile = password->file;
    connection->m_passwordFileExists = password->fileExists;
    connection->m_hadPassword = password->password.has_value();

    QSqlDatabase db = connection->database();
    if (!address.host.isEmpty())
        db.setHostName(address.host);
    db.setPort(address.port);
    db.setDatabaseName(address.databaseName());
    db.setUserName(address.userName());
    if (password->password)
        db.setPassword(*password->password);
    db.setConnectOptions(connectOptions(address, options));
    if (!db.open())
        return connection->fault(db.lastError(), QStringLiteral("connect to"));
    // The password is not kept once the connection is made.
    db.setPassword(QString());
    return {std::move(connection)};
}

LineConnection::LineConnection(LineAddress address, Options options)
    : SqlConnection(QStringLiteral("QPSQL"), QStringLiteral("kv3-server-")), m_address(std::move(address)),
      m_options(options)
{
}

StoreStatus LineConnection::unusable(const QString& doing) const
{
    if (!database().isOpen())
        return lost(doing);
    return std::nullopt;
}

StoreError LineConnection::lost(const QString& doing) const
{
    return {
        StoreError::Kind::CannotOpen,
        QStringLiteral("Cannot %1 the server at %2: the connection was lost").arg(doing, m_address.where())};
}

QString LineConnection::identifier(const QString& name) const
{
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

QString LineConnection::literal(const QString& text) const
{
    QSqlField field(QStringLiteral("value"), QMetaType(QMetaType::QString));
    field.setValue(text);
    return database().driver()->formatValue(field);
}

StoreError LineConnection::fault(const QSqlError& error, const QString& doing) const
{
    const QString server = QStringLiteral("the server at %1").arg(m_address.where());
    const QString role = m_address.userName();
    const QString file = QDir::toNativeSeparators(m_passwordFile);
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    auto has = [&](const char* part) { return text.contains(QLatin1StringView(part), Qt::CaseInsensitive); };
    auto made = [&](StoreError::Kind kind, const QString& why) {
        return StoreError{kind, QStringLiteral("Cannot %1 %2: %3").arg(doing, server, why)};
    };

    if (has("no password supplied")) {
        if (!m_passwordFileExists)
            return made(StoreError::Kind::CannotOpen,
                        QStringLiteral("it asks for the password of role \"%1\", and there is no password "
                                       "file \"%2\"")
                            .arg(role, file));
        return made(StoreError::Kind::CannotOpen,
                    QStringLiteral("it asks for the password of role \"%1\", and the password file \"%2\" "
                                   "has no line for %3 database %4")
                        .arg(role, file, m_address.where(), m_address.databaseName()));
    }
    if (has("password authentication failed"))
        return made(StoreError::Kind::CannotOpen,
                    QStringLiteral("it refused the password of role \"%1\" (from \"%2\")").arg(role, file));
    if (has("timeout expired"))
        return made(StoreError::Kind::CannotOpen,
                    QStringLiteral("it did not answer within %1 s").arg(m_options.connectTimeout.count()));
    if (isState(error, "57014"))
        return made(
            StoreError::Kind::Other,
            QStringLiteral("a statement took longer than %1 ms").arg(m_options.statementTimeout.count()));
    if (has("row-level security"))
        return made(StoreError::Kind::Refused,
                    QStringLiteral("it refused the rows: this station logs in as \"%1\", and a station may "
                                   "only send its own runs (their station must be \"%1\")")
                        .arg(role));
    // A column or a table this version sends to and the server has not: its records
    // are of an earlier version of this software. The server's first line says which.
    if (isState(error, "42703") || isState(error, "42P01")) {
        QString what = text.section(u'\n', 0, 0).trimmed();
        if (what.startsWith(QLatin1StringView("ERROR:")))
            what = what.mid(6).trimmed();
        return made(StoreError::Kind::Other,
                    QStringLiteral("its records are of an earlier version of this software (%1); an "
                                   "administrator brings them up to date with: kv3-test server-setup "
                                   "postgresql://ADMIN@%2/%3")
                        .arg(what,
                             m_address.host.startsWith(u'/') || m_address.host.isEmpty()
                                 ? QStringLiteral("localhost")
                                 : m_address.host,
                             m_address.databaseName()));
    }
    if (isState(error, "42501"))
        return made(StoreError::Kind::Refused,
                    QStringLiteral("role \"%1\" may not do this (%2)").arg(role, text));
    if (has("does not exist") && has("database"))
        return made(StoreError::Kind::CannotOpen,
                    QStringLiteral("there is no database \"%1\"").arg(m_address.databaseName()));
    if (has("connection refused") || has("could not connect") || has("no such file"))
        return made(StoreError::Kind::CannotOpen, QStringLiteral("no server answers there"));
    if (has("certificate") || has("ssl") || has("server does not support"))
        return made(StoreError::Kind::CannotOpen,
                    QStringLiteral("the secure connection failed: %1").arg(text));
    if (isState(error, "57P01") || has("terminat") || has("server closed the connection") ||
        has("no connection to the server") || (has("connection") && has("lost")))
        return made(StoreError::Kind::CannotOpen, QStringLiteral("the connection was lost (%1)").arg(text));
    // A statement on a connection that is gone can fail without a word from the server.
    if (text.isEmpty() || !database().isOpen())
        return lost(doing);
    return made(StoreError::Kind::Other, text);
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineServer.h"

#include "ServerEnv.h"
#include "line/ServerSchema.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QUuid>
#include <gtest/gtest.h>

namespace line {

namespace {

// With KV3_PG_TEST_DIR unset the folder is empty and the path becomes "/env". A port of 0 is what
// testServer() takes as the sign that there is no server.
TestServer readServer()
{
    TestServer server;
    server.dir = qEnvironmentVariable("KV3_PG_TEST_DIR");
    const testservers::ServerEnv env = testservers::readServerEnv(server.dir + QStringLiteral("/env"));
    server.host = env.host;
    server.port = env.port;
    server.socket = env.socket;
    server.admin = env.admin;
    server.ca = env.ca;
    return server;
}

std::unique_ptr<kv3::LineConnection> connectTo(const QString& uri)
{
    return testservers::connectOrFail(uri);
}

} // namespace

const TestServer& testServer()
{
    // Read once, on the first call. The port is checked on every call, so each test that asks for
    // a missing server fails by itself, not just the first. ADD_FAILURE does not stop the caller,
    // which still gets the reference.
    static const TestServer server = readServer();
    if (server.port == 0)
        ADD_FAILURE() << "no test server: KV3_PG_TEST_DIR/env is missing (the CTest fixture \"postgres\")";
    return server;
}

bool serverScript(const QString& action)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(KV3_PG_TEST_SCRIPT), {action, testServer().dir});
    // waitForFinished() is false when the script did not start or ran longer than 180 s. The exit
    // code means something only after a normal exit, so that is tested before it.
    return script.waitForFinished(180000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

// The name is "line_" and 12 hexadecimal digits, which needs no quoting in SQL and keeps the
// databases of different tests apart. m_passwordFile is built from m_dir, so m_dir has to stay
// declared before it.
LineDatabase::LineDatabase(const QStringList& stations, int version)
    : m_name(QStringLiteral("line_") + QUuid::createUuid().toString(QUuid::Id128).left(12)),
      m_passwordFile(m_dir.filePath(QStringLiteral("pgpass"))), m_stations(stations)
{
    const TestServer& server = testServer();
    auto postgres = connectTo(QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=%3")
                                  .arg(server.socket)
                                  .arg(server.port)
                                  .arg(server.admin));
    // From here on a failed connection leaves m_admin null; scalar() then gives an empty value.
    if (!postgres)
        return;
    // A database is created from a connection to another one, here "postgres". exec() returns a
    // fault or nothing, so EXPECT_FALSE means that it succeeded.
    EXPECT_FALSE(postgres->exec(QStringLiteral("CREATE DATABASE %1").arg(m_name), QStringLiteral("make")));
    postgres.reset();
    m_admin = connectTo(adminUri());
    if (!m_admin)
        return;
    const auto setUp = kv3::setUpServer(*m_admin, version > 0 ? version : kv3::kLatestServerSchemaVersion);
    EXPECT_TRUE(setUp.ok()) << (setUp ? "" : setUp.error().message.toStdString());

    QFile file(m_passwordFile);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The permissions are narrowed before the first password is written: libpq ignores a password
    // file that the group or others may read.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (const QString& station : stations) {
        const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
        // Appended in the order of m_stations, since password() finds a password by its station's
        // index.
        m_passwords += password;
        const auto fault = kv3::addStation(*m_admin, station, password);
        EXPECT_FALSE(fault) << fault->message.toStdString();
        file.write(QStringLiteral("%1:%2:%3:%4:%5\n")
                       .arg(server.host)
                       .arg(server.port)
                       .arg(m_name, station, password)
                       .toUtf8());
        // TLS tests reach the server by the name in its certificate.
        file.write(QStringLiteral("localhost:%1:%2:%3:%4\n")
                       .arg(server.port)
                       .arg(m_name, station, password)
                       .toUtf8());
    }
    file.close();
    // This holds for the whole process, and the database made last wins. A test with two databases
    // can log in with a password on the earlier one only after pointing PGPASSFILE back at its
    // file.
    qputenv("PGPASSFILE", QFile::encodeName(m_passwordFile));
}

LineDatabase::~LineDatabase()
{
    // A database cannot be dropped from a connection to itself, so the own one is closed first.
    // FORCE ends whatever sessions others still have there.
    m_admin.reset();
    const TestServer& server = testServer();
    if (auto postgres = connectTo(QStringLiteral("postgresql:///postgres?host=%1&port=%2&user=%3")
                                      .arg(server.socket)
                                      .arg(server.port)
                                      .arg(server.admin)))
        postgres->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name),
                       QStringLiteral("drop"));
}

// Roles belong to the whole PostgreSQL server and outlive the dropped database, so a viewer of
// this name may exist already. It is created only if missing, and its password is then set anew
// for this call's password file.
QString LineDatabase::addViewer(const QString& name)
{
    const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString role = m_admin->identifier(name);
    const QString sql = QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = %1)"
                                       " THEN CREATE ROLE %2 LOGIN; END IF; END $$")
                            .arg(m_admin->literal(name), role);
    EXPECT_FALSE(m_admin->exec(sql, QStringLiteral("make a viewer")));
    EXPECT_FALSE(
        m_admin->exec(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2").arg(role, m_admin->literal(password)),
                      QStringLiteral("give the viewer a password")));
    EXPECT_FALSE(m_admin->exec(QStringLiteral("GRANT kv3_viewers TO %1").arg(role), QStringLiteral("grant")));
    QFile file(m_passwordFile);
    EXPECT_TRUE(file.open(QIODevice::Append));
    file.write(QStringLiteral("*:*:%1:%2:%3\n").arg(m_name, name, password).toUtf8());
    return stationUri(name);
}

void LineDatabase::reconnect()
{
    m_admin.reset();
    m_admin = connectTo(adminUri());
}

QString LineDatabase::password(const QString& station) const
{
    // For an unknown station indexOf() gives -1, and value() turns that into an empty string.
    return m_passwords.value(m_stations.indexOf(station));
}

QString LineDatabase::stationUri(const QString& station, const QString& extra) const
{
    const TestServer& server = testServer();
    QString uri =
        QStringLiteral("postgresql://%1@%2:%3/%4").arg(station, server.host).arg(server.port).arg(m_name);
    if (!extra.isEmpty())
        uri += u'?' + extra;
    return uri;
}

QString LineDatabase::adminUri() const
{
    const TestServer& server = testServer();
    // The socket goes in as the host parameter because its path has slashes, which the host part
    // of a URI cannot hold.
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
        .arg(m_name, server.socket)
        .arg(server.port)
        .arg(server.admin);
}

QVariant LineDatabase::scalar(const QString& sql)
{
    if (!m_admin)
        return {};
    QSqlQuery query = m_admin->query();
    // A query that fails and one without a row both count as a test failure. The empty value
    // returned reads as 0 or "" in the caller's comparison, so the failure added here is what
    // shows the cause.
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return {};
    }
    return query.value(0);
}

} // namespace line

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlantServers.h"

#include "ServerEnv.h"
#include "line/PlantSetup.h"
#include "line/ServerSchema.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace plant {

namespace {

// Both lines come before the plant, and setting up and clearing away follow this order. Each name
// is also the server's directory under KV3_PLANT_TEST_DIR.
const QStringList kClusters{QStringLiteral("line-1"), QStringLiteral("line-2"), QStringLiteral("plant")};
const QString kAdminPassword = QStringLiteral("plant-test-admin");

Cluster readCluster(const QString& name)
{
    const testservers::ServerEnv env = testservers::readServerEnv(qEnvironmentVariable("KV3_PLANT_TEST_DIR") +
                                                                  u'/' + name + QStringLiteral("/env"));
    Cluster cluster;
    cluster.name = name;
    cluster.host = env.host;
    cluster.port = env.port;
    cluster.socket = env.socket;
    cluster.admin = env.admin;
    cluster.ca = env.ca;
    return cluster;
}

std::unique_ptr<kv3::LineConnection> open(const QString& uri)
{
    return testservers::connectOrFail(uri);
}

// The empty host before the third slash leaves the choice to the host parameter, here the socket's
// directory; the port is still needed, as it is part of the socket file's name.
QString socketUri(const Cluster& cluster, const QString& database)
{
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
        .arg(database, cluster.socket)
        .arg(cluster.port)
        .arg(cluster.admin);
}

// A failed statement marks the test as failed but does not stop it, so the caller goes on to its
// next step.
void run(kv3::LineConnection& connection, const QString& sql)
{
    if (auto error = connection.exec(sql, QStringLiteral("prepare the test")))
        ADD_FAILURE() << sql.toStdString() << ": " << error->message.toStdString();
}

} // namespace

// The env files are read once, on the first call, and the map never changes after that: the
// reference stays good until the program ends, and a server must come back at the same port after
// a halt.
const Cluster& cluster(const QString& name)
{
    static const std::map<QString, Cluster> clusters = [] {
        std::map<QString, Cluster> read;
        for (const QString& name : kClusters)
            read[name] = readCluster(name);
        return read;
    }();
    const auto found = clusters.find(name);
    if (found == clusters.end() || found->second.port == 0) {
        ADD_FAILURE() << "no server " << name.toStdString()
                      << ": KV3_PLANT_TEST_DIR is not the CTest fixture \"plant\"'s";
        // Static, so that the reference outlives the call; the caller goes on with empty fields
        // and port 0 in a test already marked as failed.
        static const Cluster none;
        return none;
    }
    return found->second;
}

bool clusterScript(const QString& action, const QString& name)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral(KV3_PLANT_TEST_SCRIPT),
                 {action, qEnvironmentVariable("KV3_PLANT_TEST_DIR"), name});
    // Waits at most 180000 ms, three minutes. A script that did not start or did not end in time
    // gives false here, before its exit status is asked for.
    return script.waitForFinished(180000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

// The name is "plant_" and 12 hexadecimal digits, 18 characters in lower case, so SQL takes it
// without quotes. m_dir is declared before m_passwordFile and must stay so, since the file's path
// is built from it.
PlantDatabases::PlantDatabases()
    : m_name(QStringLiteral("plant_") + QUuid::createUuid().toString(QUuid::Id128).left(12)),
      m_passwordFile(m_dir.filePath(QStringLiteral("pgpass")))
{
    QFile file(m_passwordFile);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // libpq ignores a password file that the group or others may read.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.close();
    // The variable holds for the whole process: a second PlantDatabases alive at the same time
    // would turn the first one's new connections to its own file.
    qputenv("PGPASSFILE", QFile::encodeName(m_passwordFile));
    for (const QString& name : kClusters) {
        const Cluster& server = cluster(name);
        auto postgres = open(socketUri(server, QStringLiteral("postgres")));
        if (!postgres)
            return;
        run(*postgres, QStringLiteral("CREATE DATABASE %1").arg(m_name));
        run(*postgres,
            QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(server.admin, postgres->literal(kAdminPassword)));
        // A subscription tries again this long after its line's server was away: the
        // tests' time scale, the default being 5 s.
        if (name == u"plant") {
            // Two statements, because ALTER SYSTEM cannot run inside a transaction block and takes
            // effect when the configuration is read again.
            run(*postgres, QStringLiteral("ALTER SYSTEM SET wal_retrieve_retry_interval = '100ms'"));
            run(*postgres, QStringLiteral("SELECT pg_reload_conf()"));
        }
        addPassword(name, server.admin, kAdminPassword);
        addPassword(name, kv3::kReplicationRole, kReplicationPassword);
        // Comes after CREATE DATABASE, as it connects to the new database.
        m_sockets[name] = open(socketUri(server, m_name));
    }
}

PlantDatabases::~PlantDatabases()
{
    // Calls the script and not resume(), which would take names out of m_halted during this loop
    // and open a socket again. The servers must run for the clearing below.
    for (const QString& name : m_halted)
        clusterScript(QStringLiteral("resume"), name);
    m_sockets.clear();
    // The plant's subscriptions first (each drops its slot on its line's server), then
    // any slot left on a line (a database with a slot cannot be dropped).
    if (auto plant = open(socketUri(cluster(QStringLiteral("plant")), m_name))) {
        QSqlQuery query = plant->query();
        QStringList names;
        if (query.exec(QStringLiteral("SELECT subname FROM pg_subscription")))
            while (query.next())
                names += query.value(0).toString();
        // Ends the result before other statements use the same connection.
        query.finish();
        for (const QString& subscription : names) {
            const QString quoted = plant->identifier(subscription);
            plant->exec(QStringLiteral("ALTER SUBSCRIPTION %1 DISABLE").arg(quoted));
            // Allowed on a disabled subscription only, hence DISABLE first. Without a slot name,
            // DROP SUBSCRIPTION does not contact the line's server, so it works with that server
            // away; the slot stays for the loop below.
            plant->exec(QStringLiteral("ALTER SUBSCRIPTION %1 SET (slot_name = NONE)").arg(quoted));
            plant->exec(QStringLiteral("DROP SUBSCRIPTION %1").arg(quoted));
        }
    }
    for (const QString& name : kClusters) {
        auto postgres = open(socketUri(cluster(name), QStringLiteral("postgres")));
        if (!postgres)
            continue;
        // An active slot cannot be dropped, so the process that holds it is ended first.
        postgres->exec(QStringLiteral("SELECT pg_terminate_backend(active_pid) FROM pg_replication_slots"
                                      " WHERE database = %1 AND active_pid IS NOT NULL")
                           .arg(postgres->literal(m_name)));
        postgres->exec(QStringLiteral("SELECT pg_drop_replication_slot(slot_name) FROM pg_replication_slots"
                                      " WHERE database = %1 AND NOT active")
                           .arg(postgres->literal(m_name)));
        // FORCE ends connections still open to the database, but does not remove slots or
        // subscriptions, which would block the drop. IF EXISTS covers a constructor that returned
        // early.
        postgres->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
}

// Holds no password: libpq looks it up in the password file. verify-full also compares the host in
// the URI with the server's certificate.
QString PlantDatabases::adminUri(const QString& name) const
{
    const Cluster& server = cluster(name);
    return QStringLiteral("postgresql://%1@%2:%3/%4?sslmode=verify-full&sslrootcert=%5")
        .arg(server.admin, server.host)
        .arg(server.port)
        .arg(m_name, server.ca);
}

// Throws std::out_of_range while the cluster is halted. A reference taken before halt() is
// dangling afterwards; ask again after resume().
kv3::LineConnection& PlantDatabases::socket(const QString& name)
{
    return *m_sockets.at(name);
}

// Writes host:port:*:role:password, the star standing for any database. Nothing is escaped, so a
// role or password must hold no colon or backslash.
void PlantDatabases::addPassword(const QString& name, const QString& role, const QString& password)
{
    const Cluster& server = cluster(name);
    QFile file(m_passwordFile);
    EXPECT_TRUE(file.open(QIODevice::Append));
    file.write(
        QStringLiteral("%1:%2:*:%3:%4\n").arg(server.host).arg(server.port).arg(role, password).toUtf8());
}

// A second call, as for "line-1/plant-st-a" after line-1 was halted and resumed, finds its key in
// m_stations and just opens a new connection.
std::unique_ptr<kv3::LineConnection> PlantDatabases::station(const QString& name, const QString& role)
{
    // Once a test: the password file's first line for the role is the one used.
    if (!m_stations.contains(name + u'/' + role)) {
        const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
        if (auto fault = kv3::addStation(socket(name), role, password))
            ADD_FAILURE() << fault->message.toStdString();
        addPassword(name, role, password);
        m_stations += name + u'/' + role;
    }
    const Cluster& server = cluster(name);
    return open(
        QStringLiteral("postgresql://%1@%2:%3/%4").arg(role, server.host).arg(server.port).arg(m_name));
}

QString PlantDatabases::viewer(const QString& name, const QString& role)
{
    const Cluster& server = cluster(name);
    if (!m_stations.contains(name + u'/' + role)) {
        const QString password = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
        kv3::LineConnection& admin = socket(name);
        // CREATE ROLE has no IF NOT EXISTS, and a role belongs to the whole server, so it may be
        // left from an earlier test. That test's password is not known here, so a new one is set
        // either way. The group kv3_viewers must exist by then.
        run(admin, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = %1)"
                                  " THEN CREATE ROLE %2 LOGIN; END IF; END $$")
                       .arg(admin.literal(role), admin.identifier(role)));
        run(admin,
            QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(admin.identifier(role), admin.literal(password)));
        run(admin, QStringLiteral("GRANT kv3_viewers TO %1").arg(admin.identifier(role)));
        addPassword(name, role, password);
        m_stations += name + u'/' + role;
    }
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(role, server.host).arg(server.port).arg(m_name);
}

// A statement that gives no row counts as a failure too; an SQL NULL in the first row does not.
QVariant PlantDatabases::scalar(const QString& name, const QString& sql)
{
    QSqlQuery query = socket(name).query();
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << name.toStdString() << ": " << sql.toStdString() << ": "
                      << query.lastError().text().toStdString();
        return {};
    }
    return query.value(0);
}

bool PlantDatabases::halt(const QString& name)
{
    m_sockets.erase(name);
    if (!clusterScript(QStringLiteral("halt"), name))
        return false;
    // Noted so that the destructor starts the server again if the test ends before resume().
    m_halted += name;
    return true;
}

bool PlantDatabases::resume(const QString& name)
{
    if (!clusterScript(QStringLiteral("resume"), name))
        return false;
    // Done before connecting: the server runs by now, even if the new connection fails and the
    // result is false.
    m_halted.removeAll(name);
    m_sockets[name] = open(socketUri(cluster(name), m_name));
    return m_sockets[name] != nullptr;
}

} // namespace plant

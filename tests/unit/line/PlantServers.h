// SPDX-License-Identifier: GPL-3.0-or-later
// The three throw-away PostgreSQL servers of the plant's tests (scripts/pg-plant-test-
// servers, the CTest fixture "plant"): two lines' servers that publish by logical
// replication and the plant's. Each test has a database of its own on each, reached by
// its administrator over TCP with TLS (the address the plant's server reaches a line
// at too) and through the socket for the test's own questions; one password file holds
// every password the test uses.
#pragma once

#include "line/LineConnection.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace plant {

struct Cluster
{
    QString name; // line-1, line-2, plant
    QString host;
    int port = 0;
    QString socket;
    QString admin;
    QString ca;
};

// The servers as the fixture left them (KV3_PLANT_TEST_DIR/NAME/env).
const Cluster& cluster(const QString& name);
// scripts/pg-plant-test-servers halt|resume DIR NAME; true when it succeeded.
bool clusterScript(const QString& action, const QString& name);

// The replication role's password in the test's password file, the same in every test:
// the role, once made on a line's server, stays there.
inline const QString kReplicationPassword = QStringLiteral("plant-test-replication");

class PlantDatabases
{
public:
    PlantDatabases();
    ~PlantDatabases();

    // The database's administrator's URI over TCP, with TLS checked against the
    // cluster's authority.
    QString adminUri(const QString& cluster) const;
    // A connection through the socket, for the test's own questions and changes.
    kv3::LineConnection& socket(const QString& cluster);
    // A station's role on the cluster (made the first time), its password in the
    // password file; its connection to the test's database.
    std::unique_ptr<kv3::LineConnection> station(const QString& cluster, const QString& name);
    // A viewer's login role on the cluster (made the first time), its password in the
    // password file; its URI for the test's database.
    QString viewer(const QString& cluster, const QString& name);
    // Appends a line to the password file.
    void addPassword(const QString& cluster, const QString& role, const QString& password);
    // The first column of the first row of sql on the cluster's database.
    QVariant scalar(const QString& cluster, const QString& sql);
    // Stops a cluster (kept until resumed) and starts it again; connections through the
    // socket are made again.
    bool halt(const QString& cluster);
    bool resume(const QString& cluster);

    const QString& name() const { return m_name; }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QString m_passwordFile;
    QStringList m_halted;
    QStringList m_stations; // cluster/role of the stations and viewers made
    std::map<QString, std::unique_ptr<kv3::LineConnection>> m_sockets;
};

} // namespace plant

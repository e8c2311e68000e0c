// SPDX-License-Identifier: GPL-3.0-or-later
// The throw-away PostgreSQL server of the tests (scripts/pg-test-server, started by the
// CTest fixture "postgres"), and a database of a test's own on it: set up as the line's
// server, with station roles and a password file that holds their passwords.
#pragma once

#include "line/LineConnection.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace line {

struct TestServer
{
    QString dir; // the script's folder: env, ca.crt
    QString host;
    int port = 0;
    QString socket;
    QString admin;
    QString ca;
};

// The server as the fixture left it (KV3_PG_TEST_DIR); fails the test when it is not there.
const TestServer& testServer();
// Runs scripts/pg-test-server ACTION (halt, resume); true when it succeeded.
bool serverScript(const QString& action);

class LineDatabase
{
public:
    // A fresh database with the line's tables and a role for each station, whose
    // passwords go into passwordFile(), which PGPASSFILE names from now on.
    // Made at the version given, the latest unless told.
    explicit LineDatabase(const QStringList& stations = {QStringLiteral("st-1")}, int version = 0);
    ~LineDatabase();

    const QString& name() const { return m_name; }
    const QString& passwordFile() const { return m_passwordFile; }
    QString password(const QString& station) const;
    // A station's URI over TCP; extra is appended as query parameters ("sslmode=...").
    QString stationUri(const QString& station, const QString& extra = {}) const;
    // The administrator's URI through the socket (trusted).
    QString adminUri() const;
    kv3::LineConnection& admin() { return *m_admin; }
    // A login role in the viewers' group, its password in passwordFile(); its URI.
    QString addViewer(const QString& name);
    // A new administrator's connection (after the server was stopped and started).
    void reconnect();
    // The first column of the first row of sql, run as the administrator.
    QVariant scalar(const QString& sql);
    // A folder of the test's own.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QString m_passwordFile;
    QStringList m_stations;
    QStringList m_passwords;
    std::unique_ptr<kv3::LineConnection> m_admin;
};

} // namespace line

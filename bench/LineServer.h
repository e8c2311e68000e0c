// SPDX-License-Identifier: GPL-3.0-or-later
// The line benchmarks' common ground: the throw-away server that KV3_PG_TEST_DIR
// describes (scripts/pg-test-server), a fresh line database on it, and the automatic
// runs a station records.
#pragma once

#include "line/LineConnection.h"
#include "records/Record.h"
#include "records/RecordStore.h"

#include <QTemporaryDir>
#include <memory>

namespace kv3::bench_line {

[[noreturn]] void fail(const QString& message);
// A value of KV3_PG_TEST_DIR/env (KV3_PG_PORT, ...).
QString env(const char* key);
std::unique_ptr<LineConnection> connect(const QString& uri);
// The administrator's address of a database, over the server's socket.
QString adminUri(const QString& database);

// A fresh database set up as the line's server, with the station "bench-station" whose
// password goes into a password file of its own; dropped again at the end.
struct Line
{
    QTemporaryDir dir;
    QString database;
    QString stationUri;

    Line();
    ~Line();
};

// An automatic test run of four steps and 13 readings, as a station records it.
TestRun autoRun(int n);
// A station's database holding a backlog of count runs.
std::unique_ptr<RecordStore> backlog(const QString& path, int count);
// Sends the whole backlog as the station's sender does, batch after batch, and gives
// the seconds it took; a batch refused or a count short of expected ends the benchmark.
double drain(RecordStore& store, const QString& uri, int expected);

// The growth of the line server's queries with its number of runs.
void growth();

} // namespace kv3::bench_line

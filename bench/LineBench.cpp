// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-line-bench NAME: the line server's figures, against the server that KV3_PG_TEST_DIR
// describes (scripts/bench starts a throw-away one with scripts/pg-test-server).
//   line-send    runs a second from a station's backlog to the server over the loopback,
//                as the station's own role (row-level security on), batches of 500
//   line-drain   a backlog of 100,000 runs sent until none is left
//   line-yield   first-pass yield per day and station (the view first_pass_yield) over
//                1,000,000 runs on the server
//   line-chart   one station's RFID reply-time control chart and signals over 1,000,000
//                automatic runs (4 steps, 13 readings each) on the server, as the records
//                window reads it
#include "BenchSupport.h"
#include "ChartDrawing.h"
#include "LineServer.h"
#include "line/LineConnection.h"
#include "line/Outbox.h"
#include "line/RecordSources.h"
#include "line/ServerBatch.h"
#include "line/ServerSchema.h"
#include "recording/ResultRecords.h"
#include "records/ProcessControl.h"
#include "records/RecordStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <cstring>

using namespace kv3;
using namespace kv3::bench_line;

namespace {

// drain()'s sending (LineServer.h), each batch's time taken apart: reading the batch from the station's
// file, making the statements' parameters, the server's transaction (the three inserts
// and the commit), and marking the batch sent in the file (a full sync).
void send()
{
    Line line;
    constexpr int kRuns = 10'000;
    constexpr int kBatch = 500;
    auto store = backlog(line.dir.filePath(QStringLiteral("station.sqlite")), kRuns);
    auto station = connect(line.stationUri);
    std::vector<double> reading, making, sending, marking;
    int sent = 0;
    const auto begun = bench::Clock::now();
    for (;;) {
        auto t0 = bench::Clock::now();
        const StoreResult<QList<TestRun>> runs = unsentRuns(*store, kBatch, station->address().userName());
        if (!runs)
            fail(runs.error().message);
        if (runs->isEmpty())
            break;
        auto t1 = bench::Clock::now();
        const ServerBatch batch = serverBatch(runs.value());
        auto t2 = bench::Clock::now();
        if (auto fault = sendBatch(*station, batch))
            fail(fault->message);
        auto t3 = bench::Clock::now();
        QList<QUuid> ids;
        for (const TestRun& run : runs.value())
            ids.append(run.id);
        if (auto fault = markSent(*store, ids))
            fail(fault->message);
        auto t4 = bench::Clock::now();
        reading.push_back(bench::ms(t1 - t0));
        making.push_back(bench::ms(t2 - t1));
        sending.push_back(bench::ms(t3 - t2));
        marking.push_back(bench::ms(t4 - t3));
        sent += int(runs->size());
    }
    const double seconds = bench::ms(bench::Clock::now() - begun) / 1000.0;
    if (sent != kRuns)
        fail(QStringLiteral("sent %1 runs of %2").arg(sent).arg(kRuns));
    bench::printRow("line: runs sent a second (auto runs, batches of 500, loopback)", kRuns / seconds, "1/s",
                    kRuns);
    const std::pair<const char*, std::vector<double>*> phases[] = {
        {"line: a batch read from the station's file, median", &reading},
        {"line: a batch's parameters made, median", &making},
        {"line: a batch's transaction on the server, median", &sending},
        {"line: a batch marked sent in the file, median", &marking}};
    for (const auto& [figure, samples] : phases)
        bench::printRow(figure, bench::summarize(*samples).median, "ms", samples->size());
}

void drainBacklog()
{
    Line line;
    constexpr int kRuns = 100'000;
    auto store = backlog(line.dir.filePath(QStringLiteral("station.sqlite")), kRuns);
    const double seconds = drain(*store, line.stationUri, kRuns);
    bench::printRow("line: backlog of 100,000 runs drained", seconds, "s", kRuns);
}

void yield()
{
    Line line;
    auto admin = connect(adminUri(line.database));
    // A year of 1,000,000 runs from 20 stations, about three per unit, made on the
    // server itself (steps play no part in the yield).
    if (auto fault = admin->exec(
            QStringLiteral(
                "INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time,"
                " utc_offset_s, duration_ms, outcome)"
                " SELECT gen_random_uuid(), 'KV3-' || (n % 330000), 'operator', 'line-1-station-' || (n % "
                "20),"
                " '0.1', 'production', 'auto', timestamptz '2026-01-01 00:00+00' + n * interval '31 seconds',"
                " 28800, 6000, CASE WHEN n % 10 = 3 THEN 'fail' ELSE 'pass' END"
                " FROM generate_series(0, 999999) AS n"),
            QStringLiteral("fill")))
        fail(fault->message);
    admin->exec(QStringLiteral("VACUUM ANALYZE runs"), QStringLiteral("analyse"));
    std::vector<double> samples;
    int rows = 0;
    for (int i = 0; i < 5; ++i) {
        QSqlQuery query = admin->query();
        const auto begun = bench::Clock::now();
        if (!query.exec(QStringLiteral("SELECT * FROM first_pass_yield ORDER BY day, station")))
            fail(admin->fault(query.lastError(), QStringLiteral("read")).message);
        rows = 0;
        while (query.next())
            ++rows;
        samples.push_back(bench::ms(bench::Clock::now() - begun));
    }
    bench::printSummary("line: yield per day and station over 1,000,000 runs", bench::summarize(samples),
                        "ms");
    bench::printRow("line: yield per day and station, rows", rows, "rows", 1);
}

void chart()
{
    Line line;
    auto admin = connect(adminUri(line.database));
    // A year of 1,000,000 automatic runs from 20 stations, made on the server itself: each
    // run's four steps and 13 readings, as RecordsBench's file holds them (the RFID reply
    // 40 to 89 ms). Triggers and the checks of references are off for the fill only.
    const QStringList fill{
        QStringLiteral("SET statement_timeout = 0"), // the measurements take a minute or more
        // The months of the runs to come, as a station's batch makes them.
        QStringLiteral("SELECT add_run_months(ARRAY(SELECT generate_series(timestamptz '2026-01-01 00:00+00',"
                       " timestamptz '2026-12-31 00:00+00', interval '1 day')))"),
        QStringLiteral("SET session_replication_role = replica"),
        QStringLiteral(
            "INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time,"
            " utc_offset_s, duration_ms, outcome)"
            " SELECT md5(n::text)::uuid, 'KV3-' || (n % 330000), 'operator', 'line-1-station-' || (n % 20),"
            " '0.1', 'production', 'auto', timestamptz '2026-01-01 00:00+00' + n * interval '31 seconds',"
            " 28800, 6000, CASE WHEN n % 10 = 3 THEN 'fail' ELSE 'pass' END"
            " FROM generate_series(0, 999999) AS n"),
        QStringLiteral(
            "INSERT INTO steps (run_id, run_start, position, name, start_time, duration_ms, outcome)"
            " SELECT md5(n::text)::uuid, timestamptz '2026-01-01 00:00+00' + n * interval '31 seconds', p,"
            " (ARRAY['rfid', 'ibutton', 'card', 'drawer'])[p + 1],"
            " timestamptz '2026-01-01 00:00+00' + n * interval '31 seconds' + p * interval '1.5 s',"
            " 1500, 'pass' FROM generate_series(0, 999999) AS n, generate_series(0, 3) AS p"),
        // Per run: the RFID step's card, number, requests, replies and reply time; the
        // iButton's key and replies; the card's three tracks and replies; the drawer's.
        QStringLiteral(
            "INSERT INTO measurements (run_id, run_start, step, position, name, value, number, unit)"
            " SELECT md5(n::text)::uuid, timestamptz '2026-01-01 00:00+00' + n * interval '31 seconds',"
            " k.step, k.position, k.name,"
            " CASE WHEN k.name = 'reply' THEN (40 + n % 50)::text ELSE k.name || n END,"
            " CASE WHEN k.name = 'reply' THEN 40 + n % 50 WHEN k.numeric THEN n END, k.unit"
            " FROM generate_series(0, 999999) AS n, (VALUES"
            "  (0, 0, 'card', false, ''), (0, 1, 'number', true, ''), (0, 2, 'requests', true, ''),"
            "  (0, 3, 'replies', true, ''), (0, 4, 'reply', false, 'ms'), (1, 0, 'key', false, ''),"
            "  (1, 1, 'replies', true, ''), (2, 0, 'track1', false, ''), (2, 1, 'track2', false, ''),"
            "  (2, 2, 'track3', false, ''), (2, 3, 'replies', true, ''), (3, 0, 'drawer', true, ''),"
            "  (3, 1, 'replies', true, '')) AS k (step, position, name, numeric, unit)"),
        QStringLiteral("SET session_replication_role = origin"),
        QStringLiteral("VACUUM ANALYZE runs"),
        QStringLiteral("VACUUM ANALYZE steps"),
        QStringLiteral("VACUUM ANALYZE measurements"),
    };
    for (const QString& statement : fill) {
        if (auto fault = admin->exec(statement, QStringLiteral("fill")))
            fail(fault->message);
    }
    auto opened = openRecordSource(adminUri(line.database));
    if (!opened)
        fail(opened.error().message);
    RecordSource& server = *opened.value();
    const auto drawn = bench::drawStationChart(server);
    if (const auto* why = std::get_if<QString>(&drawn))
        fail(*why);
    const auto& drawings = std::get<bench::ChartDrawings>(drawn);
    bench::printSummary("line: one station's reply-time chart and signals among 1,000,000 runs on the server",
                        bench::summarize(drawings.ms), "ms");
    bench::printRow("line: runs on that chart", double(drawings.points), "runs", 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto done = [](void (*benchmark)()) {
        return [benchmark] {
            benchmark();
            return 0;
        };
    };
    return bench::runNamed("kv3-line-bench", argc, argv,
                           {{"line-send", done(send)},
                            {"line-drain", done(drainBacklog)},
                            {"line-yield", done(yield)},
                            {"line-chart", done(chart)},
                            {"line-growth", done(growth)}});
}

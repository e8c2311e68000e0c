// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-records-bench NAME: the test records' figures, each beside its floor where it has
// one (scripts/bench runs it; see BenchSupport.h for the output).
//   records-commit   a step's commit against an empty full-sync commit of the same
//                    database, taken in turns; the writer's hand-over on the caller's
//                    thread and how late the caller's event loop runs meanwhile
//   records-history  one unit's history among 1,000,000 runs
//   records-yield    first-pass yield per day over 1,000,000 runs
//   records-limits   what the records window asks of limits over 1,000,000 runs: the
//                    failing steps by failing measurement, the yield per profile and
//                    the readers' reply times per day (median and 95th percentile)
//   records-export   JUnit export of 100,000 runs
//   records-size     bytes of database per automatic test run
// The databases live in records-bench/ beside the program (on the disk, where a
// station's would be; /tmp may be memory); the 1,000,000 runs are made once (about
// 1.3 GB) and kept for the next run.
#include "BenchSupport.h"
#include "ChartDrawing.h"
#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "recording/ResultRecords.h"
#include "recording/RunRecorder.h"
#include "records/ProcessControl.h"
#include "records/RecordExport.h"
#include "records/RecordQueries.h"
#include "records/RecordWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace kv3;

namespace {

constexpr int kBigRuns = 1'000'000;
constexpr int kUnits = 330'000; // about three runs each
constexpr int kStations = 20;
constexpr int kDays = 365;

QString benchFolder()
{
    const QString dir =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("records-bench"));
    QDir().mkpath(dir);
    return dir;
}

std::unique_ptr<RecordStore> openStore(const QString& path)
{
    auto store = RecordStore::open(path);
    if (!store) {
        std::fprintf(stderr, "records bench: %s\n", qPrintable(store.error().message));
        std::exit(1);
    }
    return std::move(store.value());
}

bool check(const StoreStatus& status)
{
    if (status)
        std::fprintf(stderr, "records bench: %s\n", qPrintable(status->message));
    return !status;
}

// An automatic test run as a station records it: four steps with their readings; one
// in ten fails its card step.
TestRun autoRun(int n, const QDateTime& start, int units = kUnits)
{
    const RunIdentity who{.serial = QStringLiteral("KV3-%1").arg(n % units, 6, 10, QChar(u'0')),
                          .operatorName = QStringLiteral("operator %1").arg(n % 7),
                          .station = QStringLiteral("line-1-station-%1").arg(n % kStations),
                          .version = QStringLiteral("0.1"),
                          .mode = RunMode::Production,
                          .terminal = nullptr,
                          .profile = {}};
    TestRun run;
    run.id = QUuid::createUuid();
    run.serial = who.serial;
    run.operatorName = who.operatorName;
    run.station = who.station;
    run.version = who.version;
    run.test = kAutoTest;
    run.start = start;

    RfidResult rfid;
    rfid.number = n;
    rfid.bytes = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    rfid.requests = 1;
    rfid.replies = 1;
    IbuttonResult key;
    key.key = QByteArray::number(n, 16).rightJustified(8, '0');
    key.replies = 1;
    CardResult card;
    card.tracks = {QStringLiteral("%B6225880%1^ZHANG/SAN^2612?").arg(n),
                   QStringLiteral(";6225880%1=2612?").arg(n),
                   n % 10 == 3 ? kNoResult : QStringLiteral("+99%1?").arg(n)};
    card.replies = 1;
    run.steps = {readerStep(rfid), readerStep(key), readerStep(card), drawerStep(0)};
    run.steps[0].measurements += replyTime(40 + n % 50);
    qint64 at = 0;
    for (TestStep& step : run.steps) {
        step.start = start.addMSecs(at);
        step.durationMs = 1500 + n % 1000;
        at += step.durationMs;
    }
    run.durationMs = at;
    const bool passed = card.passed();
    run.outcome = passed ? Outcome::Pass : Outcome::Fail;
    if (!passed)
        run.reason = QStringLiteral("card: ") + run.steps[2].reason;
    return run;
}

QDateTime startOf(int n, int runs)
{
    // Spread over a year, in order, at +08:00.
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0), Qt::OffsetFromUTC, 8 * 3600);
    return first.addMSecs(qint64(n) * (qint64(kDays) * 24 * 3600 * 1000 / runs));
}

// The database of 1,000,000 runs, made once.
QString bigDatabase()
{
    const QString path = QDir(benchFolder()).filePath(QStringLiteral("runs-1m.sqlite"));
    const QString done = path + QStringLiteral(".complete");
    if (QFile::exists(done))
        return path;
    QFile::remove(path);
    std::fprintf(stderr, "records bench: making %d runs in %s (once)\n", kBigRuns, qPrintable(path));
    auto store = openStore(path);
    store->connection().exec(QStringLiteral("PRAGMA synchronous = OFF"));
    constexpr int kBatch = 10000;
    for (int n = 0; n < kBigRuns; n += kBatch) {
        QList<TestRun> batch;
        for (int i = n; i < n + kBatch; ++i)
            batch.append(autoRun(i, startOf(i, kBigRuns)));
        if (!check(store->writeRuns(batch)))
            std::exit(1);
    }
    store.reset();
    QFile(done).open(QIODevice::WriteOnly);
    return path;
}

int runCommit()
{
    QTemporaryDir dir(QDir(benchFolder()).filePath(QStringLiteral("commit-XXXXXX")));
    const QString path = dir.filePath(QStringLiteral("records.sqlite"));
    constexpr int kSamples = 300;
    {
        auto store = openStore(path);
        // The floor: the smallest commit that syncs, in the same file and connection.
        store->connection().exec(QStringLiteral("CREATE TABLE floor (x INTEGER)"));
        store->connection().exec(QStringLiteral("INSERT INTO floor VALUES (0)"));
        std::vector<double> steps, empties;
        TestRun run = autoRun(1, nowWithOffset());
        TestRun header = run;
        header.steps.clear();
        header.outcome.reset();
        for (int i = 0; i < kSamples; ++i) {
            if (i % 4 == 0) {
                header.id = run.id = QUuid::createUuid();
                if (!check(store->beginRun(header)))
                    return 1;
            }
            auto t0 = bench::Clock::now();
            if (!check(store->addStep(run.id, i % 4, run.steps[i % 4])))
                return 1;
            auto t1 = bench::Clock::now();
            store->connection().exec(QStringLiteral("BEGIN IMMEDIATE"));
            store->connection().exec(QStringLiteral("UPDATE floor SET x = x + 1"));
            store->connection().exec(QStringLiteral("COMMIT"));
            auto t2 = bench::Clock::now();
            steps.push_back(bench::ms(t1 - t0));
            empties.push_back(bench::ms(t2 - t1));
        }
        const bench::Summary step = bench::summarize(steps), empty = bench::summarize(empties);
        bench::printSummary("records: step commit (auto step, full sync)", step, "ms");
        bench::printSummary("records: empty full-sync commit, same database", empty, "ms");
        bench::printRow("records: step commit / empty commit, median", step.median / empty.median, "x",
                        kSamples);
        bench::printRow("records: step commit / empty commit, p99", step.p99 / empty.p99, "x", kSamples);
    }

    // The window's side: handing each piece to the writer, and how late a 2 ms timer
    // of the caller's event loop fires while the writer commits, beside the same timer
    // with nothing being written (the machine's own floor).
    RecordWriter writer(path);
    writer.waitUntilWritten();
    std::vector<double> handOver, lateness;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    auto last = bench::Clock::now();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = bench::Clock::now();
        lateness.push_back(std::max(0.0, bench::ms(now - last) - 2.0));
        last = now;
    });
    int written = 0;
    QObject::connect(&writer, &RecordWriter::written, [&] { ++written; });
    tick.start();
    last = bench::Clock::now();
    constexpr int kRuns = 100;
    for (int r = 0; r < kRuns; ++r) {
        const auto t0 = bench::Clock::now();
        {
            RunRecorder recorder(writer,
                                 {.serial = QStringLiteral("S%1").arg(r),
                                  .operatorName = {},
                                  .station = {},
                                  .version = {},
                                  .mode = RunMode::Production,
                                  .terminal = nullptr,
                                  .profile = {}},
                                 QStringLiteral("rfid"));
            RfidResult result;
            result.number = r;
            recorder.stepEnded(readerStep(result));
            recorder.finish();
        }
        handOver.push_back(bench::ms(bench::Clock::now() - t0) / 3); // begin, step, end
        // The next run comes once this one is written, as on a bench, with the event
        // loop running all the while.
        while (written < (r + 1) * 3)
            bench::waitForSignal(&writer, &RecordWriter::written, std::chrono::seconds(5));
    }
    const size_t busyTicks = lateness.size();
    const bench::Summary busy = bench::summarize(lateness);
    lateness.clear();
    while (lateness.size() < busyTicks)
        bench::waitForSignal(&tick, &QTimer::timeout, std::chrono::seconds(1));
    tick.stop();
    bench::printSummary("records: hand-over of a piece to the writer (caller's thread)",
                        bench::summarize(handOver), "ms");
    bench::printSummary("records: 2 ms timer lateness while the writer commits", busy, "ms");
    bench::printSummary("records: 2 ms timer lateness, nothing written", bench::summarize(lateness), "ms");
    return 0;
}

int runHistory()
{
    auto store = openStore(bigDatabase());
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        RunFilter unit;
        unit.serial =
            QStringLiteral("KV3-%1").arg(QRandomGenerator::global()->bounded(kUnits), 6, 10, QChar(u'0'));
        int runs = 0;
        const auto t0 = bench::Clock::now();
        if (!check(
                store->forEachRun(unit, RunOrder::NewestFirst, [&](const TestRun&) { return ++runs, true; })))
            return 1;
        times.push_back(bench::ms(bench::Clock::now() - t0));
    }
    bench::printSummary("records: one unit's history with steps, among 1,000,000 runs",
                        bench::summarize(times), "ms");
    return 0;
}

int runYield()
{
    auto store = openStore(bigDatabase());
    std::vector<double> times;
    int days = 0;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = bench::Clock::now();
        const auto yield = store->firstPassYield({});
        times.push_back(bench::ms(bench::Clock::now() - t0));
        if (!yield)
            return check(yield.error()), 1;
        days = int(yield->size());
    }
    bench::printSummary("records: first-pass yield per day over 1,000,000 runs", bench::summarize(times),
                        "ms");
    bench::printRow("records: days in the yield", days, "days", 1);
    return 0;
}

// Each of the records window's questions about limits, over every run (the window's
// date filter off), five times.
int runLimits()
{
    auto store = openStore(bigDatabase());
    struct Question
    {
        const char* figure;
        std::function<StoreStatus()> ask;
    };
    int replyDays = 0;
    const Question questions[]{
        {"records: failing steps by failing measurement over 1,000,000 runs",
         [&] {
             const auto found = store->failingMeasurements({});
             return found ? StoreStatus() : StoreStatus(found.error());
         }},
        {"records: first-pass yield per profile over 1,000,000 runs",
         [&] {
             const auto found = store->yieldPerProfile({});
             return found ? StoreStatus() : StoreStatus(found.error());
         }},
        {"records: reply times per reader and day over 1,000,000 runs",
         [&] {
             const auto found = store->replyTimes({});
             replyDays = found ? int(found->size()) : 0;
             return found ? StoreStatus() : StoreStatus(found.error());
         }},
    };
    for (const Question& question : questions) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            const auto t0 = bench::Clock::now();
            if (!check(question.ask()))
                return 1;
            times.push_back(bench::ms(bench::Clock::now() - t0));
        }
        bench::printSummary(question.figure, bench::summarize(times), "ms");
    }
    bench::printRow("records: reader-days in the reply times", replyDays, "days", 1);
    return 0;
}

// One station's RFID reply-time chart and signals among 1,000,000 runs (the
// station's share of them), its baseline the first 30 runs, five times.
int runChart()
{
    auto store = openStore(bigDatabase());
    const auto drawn = bench::drawStationChart(*store);
    if (const auto* why = std::get_if<QString>(&drawn)) {
        std::fprintf(stderr, "records bench: %s\n", qPrintable(*why));
        return 1;
    }
    const auto& drawings = std::get<bench::ChartDrawings>(drawn);
    bench::printSummary("records: one station's reply-time chart and signals among 1,000,000 runs",
                        bench::summarize(drawings.ms), "ms");
    bench::printRow("records: runs on that chart", double(drawings.points), "runs", 1);
    bench::printRow("records: signals on that chart", double(drawings.signalCount), "signals", 1);
    return 0;
}

int runExport()
{
    auto store = openStore(bigDatabase());
    const QString path = QDir(benchFolder()).filePath(QStringLiteral("export.xml"));
    RunFilter first;
    first.limit = 100'000;
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const auto t0 = bench::Clock::now();
        if (!check(exportRuns(*store, first, ExportFormat::Junit, file)))
            return 1;
        file.close();
        times.push_back(bench::ms(bench::Clock::now() - t0) / 1000.0);
    }
    bench::printSummary("records: JUnit export of 100,000 runs", bench::summarize(times), "s");
    bench::printRow("records: JUnit export of 100,000 runs, file size", QFileInfo(path).size() / 1048576.0,
                    "MiB", 1);
    QFile::remove(path);
    return 0;
}

int runSize()
{
    QTemporaryDir dir(QDir(benchFolder()).filePath(QStringLiteral("size-XXXXXX")));
    const QString path = dir.filePath(QStringLiteral("records.sqlite"));
    constexpr int kRuns = 5000;
    qint64 before = 0;
    {
        auto store = openStore(path);
        before = QFileInfo(path).size();
        // The size does not depend on the syncs; without them this takes seconds.
        store->connection().exec(QStringLiteral("PRAGMA synchronous = OFF"));
        for (int n = 0; n < kRuns; ++n) {
            const TestRun run = autoRun(n, startOf(n, kRuns), kRuns / 3);
            TestRun header = run;
            header.steps.clear();
            header.outcome.reset();
            if (!check(store->beginRun(header)))
                return 1;
            for (int s = 0; s < run.steps.size(); ++s) {
                if (!check(store->addStep(run.id, s, run.steps[s])))
                    return 1;
            }
            if (!check(store->finishRun(run.id, *run.outcome, run.reason, run.durationMs)))
                return 1;
        }
        store->connection().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const qint64 bytes = QFileInfo(path).size() - before;
    bench::printRow("records: database per auto run (4 steps, 13 measurements)", double(bytes) / kRuns,
                    "bytes", kRuns);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runNamed("kv3-records-bench", argc, argv,
                           {{"records-commit", runCommit},
                            {"records-history", runHistory},
                            {"records-yield", runYield},
                            {"records-limits", runLimits},
                            {"records-chart", runChart},
                            {"records-export", runExport},
                            {"records-size", runSize}});
}

// SPDX-License-Identifier: GPL-3.0-or-later
// line-growth: how the line server's questions grow with its runs. The server is filled
// on itself (INSERT ... SELECT over generate_series) with copies of two automatic runs
// that went in through the station's own batch (one passed, one failed at the RFID
// reply time's limit), so that every row is one the tool writes. The line tests at a
// steady rate, ten stations, one run every 6 s in all (14,400 a day, about 5 million a
// year), and a unit is tested three times running; a larger server holds a longer time,
// not a busier day. At each size (KV3_GROWTH_SIZES, millions of runs, "1 3" unless set;
// "1 3 10" is the full run) it asks what the records window and the exports ask,
// through the server's record source, and sends a station's backlog as the sender does.
#include "BenchSupport.h"
#include "LineServer.h"
#include "board/LineState.h"
#include "line/Outbox.h"
#include "line/RecordSources.h"
#include "line/ServerBatch.h"
#include "recording/ResultRecords.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <map>

namespace kv3::bench_line {

namespace {

constexpr qint64 kSecondsBetweenRuns = 6;
constexpr int kStations = 10;
constexpr int kRunsPerUnit = 3;

QList<double> sizesInMillions()
{
    QList<double> sizes;
    const QString asked = qEnvironmentVariable("KV3_GROWTH_SIZES", QStringLiteral("1 3"));
    for (const QString& word : asked.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double millions = word.toDouble(&ok);
        if (!ok || millions <= 0)
            fail(QStringLiteral("KV3_GROWTH_SIZES: \"%1\" is not a number of millions of runs").arg(word));
        sizes.append(millions);
    }
    std::sort(sizes.begin(), sizes.end());
    if (sizes.isEmpty())
        fail(QStringLiteral("KV3_GROWTH_SIZES names no size"));
    return sizes;
}

void exec(LineConnection& admin, const QString& sql)
{
    if (auto fault = admin.exec(sql, QStringLiteral("fill")))
        fail(fault->message);
}

// The two runs every generated run copies: the second failed its RFID reply time.
QList<TestRun> templates()
{
    QList<TestRun> runs{autoRun(0), autoRun(1)};
    for (TestRun& run : runs) {
        run.station = QStringLiteral("template");
        run.steps[1].measurements += replyTime(35);
        run.steps[2].measurements += replyTime(55);
    }
    TestStep& rfid = runs[1].steps[0];
    Measurement& reply = rfid.measurements.last();
    reply.limit = QStringLiteral("<= 80");
    reply.value = QStringLiteral("95");
    reply.number = 95;
    reply.verdict = LimitVerdict::Fail;
    rfid.outcome = Outcome::Fail;
    rfid.reason = QStringLiteral("reply time above its limit");
    runs[1].outcome = Outcome::Fail;
    return runs;
}

// Copies of the templates numbered from..to-1: run n started (n + 1) * 6 s before end
// at a station of UTC+8, on station n % 10, unit n / 3, the failing template for
// n % 10 == 3. A larger size adds older runs: every size's history reaches today, so
// that the board's questions of today have the day's runs to count.
void fill(LineConnection& admin, qint64 from, qint64 to, const QDateTime& end)
{
    const QString numbers = QStringLiteral("generate_series(%1, %2) AS n").arg(from).arg(to - 1);
    const QString id = QStringLiteral("md5('run' || n)::uuid");
    const QString shift = QStringLiteral("(timestamptz '%1' - (SELECT min(start_time) FROM template_runs)"
                                         " - (n + 1) * interval '%2 seconds')")
                              .arg(end.toUTC().toString(Qt::ISODate))
                              .arg(kSecondsBetweenRuns);
    const QString which = QStringLiteral("t.id = CASE WHEN n % 10 = 3 THEN (SELECT failing FROM template_ids)"
                                         " ELSE (SELECT passing FROM template_ids) END");
    // Superuser's fill, with no time limit on its statements: the foreign keys' checks
    // are skipped, every row being a copy of rows that passed them.
    exec(admin, QStringLiteral("SET statement_timeout = 0"));
    // The months of the runs to come, as a station's batch makes them.
    exec(admin,
         QStringLiteral("SELECT add_run_months(ARRAY(SELECT generate_series(timestamptz '%4' - %2 * interval"
                        " '%3 seconds', timestamptz '%4' - %1 * interval '%3 seconds', interval '1 day'))"
                        " || timestamptz '%4')")
             .arg(from)
             .arg(to)
             .arg(kSecondsBetweenRuns)
             .arg(end.toUTC().toString(Qt::ISODate)));
    exec(admin, QStringLiteral("SET session_replication_role = replica"));
    exec(admin,
         QStringLiteral("INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time,"
                        " utc_offset_s, duration_ms, outcome, reason, profile)"
                        " SELECT %1, 'KV3-' || lpad((n / %5)::text, 8, '0'), t.operator,"
                        "  'line-1-station-' || (n % %4), t.version, t.mode, t.test, t.start_time + %2,"
                        "  t.utc_offset_s, t.duration_ms, t.outcome, t.reason, t.profile"
                        " FROM %3 JOIN template_runs t ON %6")
             .arg(id, shift, numbers)
             .arg(kStations)
             .arg(kRunsPerUnit)
             .arg(which));
    exec(admin, QStringLiteral(
                    "INSERT INTO steps (run_id, run_start, position, name, start_time, duration_ms, outcome,"
                    " reason)"
                    " SELECT %1, t.start_time + %2, s.position, s.name, s.start_time + %2, s.duration_ms,"
                    "  s.outcome, s.reason"
                    " FROM %3 JOIN template_runs t ON %4 JOIN template_steps s ON s.run_id = t.id")
                    .arg(id, shift, numbers, which));
    // Reply times spread over 40 ms to 89 ms from run to run.
    exec(admin, QStringLiteral(
                    "INSERT INTO measurements (run_id, run_start, step, position, name, value, number, unit,"
                    " limit_value, verdict)"
                    " SELECT %1, t.start_time + %4, m.step, m.position, m.name,"
                    "  CASE WHEN m.unit = 'ms' AND m.verdict <> 'fail' THEN (40 + n % 50)::text"
                    "   ELSE m.value END,"
                    "  CASE WHEN m.unit = 'ms' AND m.verdict <> 'fail' THEN 40 + n % 50"
                    "   ELSE m.number END,"
                    "  m.unit, m.limit_value, m.verdict"
                    " FROM %2 JOIN template_runs t ON %3 JOIN template_measurements m ON m.run_id = t.id")
                    .arg(id, numbers, which, shift));
    exec(admin, QStringLiteral("SET session_replication_role = DEFAULT"));
    exec(admin, QStringLiteral("RESET statement_timeout"));
    for (const char* table : {"runs", "steps", "measurements"})
        exec(admin, QStringLiteral("VACUUM ANALYZE %1").arg(QLatin1String(table)));
}

void prepareTemplates(LineConnection& admin)
{
    const QList<TestRun> runs = templates();
    if (auto fault = sendBatch(admin, serverBatch(runs)))
        fail(fault->message);
    for (const char* table : {"runs", "steps", "measurements"})
        exec(admin, QStringLiteral("CREATE TEMPORARY TABLE template_%1 AS SELECT * FROM %1")
                        .arg(QLatin1String(table)));
    exec(admin, QStringLiteral(
                    "CREATE TEMPORARY TABLE template_ids AS SELECT %1::uuid AS passing, %2::uuid AS failing")
                    .arg(admin.literal(runs[0].id.toString(QUuid::WithoutBraces)),
                         admin.literal(runs[1].id.toString(QUuid::WithoutBraces))));
    exec(admin, QStringLiteral("DELETE FROM runs"));
}

template <typename Ask> double medianMs(int samples, Ask ask)
{
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const auto begun = bench::Clock::now();
        ask(i);
        times.push_back(bench::ms(bench::Clock::now() - begun));
    }
    return bench::summarize(times).median;
}

template <typename T> void check(const StoreResult<T>& answer, const char* question)
{
    if (!answer)
        fail(answer.error().message);
    if (answer->isEmpty())
        fail(QStringLiteral("%1 found nothing").arg(QLatin1String(question)));
}

struct Figure
{
    std::string name;
    std::string unit;
    int samples;
};

const Figure kFigures[] = {
    {"one unit's history, median", "ms", 50},
    {"one day's first-pass yield of the line, median", "ms", 5},
    {"one day's failing measurements, median", "ms", 5},
    {"a month's reply-time chart, median", "ms", 3},
    {"a station's reply-time control chart of a month (its readings in order), median", "ms", 5},
    {"a station's baseline (its first 100 replies), median", "ms", 20},
    {"the board's line page (every station's tile), median", "ms", 20},
    {"a station's send rate (2,000 runs, batches of 500)", "1/s", 2000},
    {"database per run", "bytes", 1},
};

std::vector<double> measure(const Line& line, LineConnection& admin, qint64 runs, QDate asked,
                            QDate monthAsked)
{
    auto opened = openRecordSource(adminUri(line.database));
    if (!opened)
        fail(opened.error().message);
    RecordSource& source = *opened.value();
    std::vector<double> figures;
    // Units spread over the first million runs, so that every size asks of the same units.
    figures.push_back(medianMs(kFigures[0].samples, [&](int i) {
        RunFilter filter;
        const qint64 unit = (qint64(i) * 6607 + 101) % std::min<qint64>(runs, 1'000'000) / kRunsPerUnit;
        filter.serial = QStringLiteral("KV3-%1").arg(unit, 8, 10, QChar(u'0'));
        check(source.findRuns(filter), "the history");
    }));
    RunFilter day;
    day.since = day.until = asked;
    figures.push_back(
        medianMs(kFigures[1].samples, [&](int) { check(source.firstPassYield(day), "the yield"); }));
    figures.push_back(medianMs(kFigures[2].samples, [&](int) {
        check(source.failingMeasurements(day), "the failing measurements");
    }));
    RunFilter month;
    month.since = monthAsked;
    month.until = monthAsked.addMonths(1).addDays(-1);
    figures.push_back(
        medianMs(kFigures[3].samples, [&](int) { check(source.replyTimes(month), "the reply times"); }));
    // The early-warning statistics of one station: the series its control chart is drawn
    // from, over the day's month, and its baseline, the first runs of all its history.
    RunFilter station = month;
    station.station = QStringLiteral("line-1-station-3");
    station.since = QDate(asked.year(), asked.month(), 1);
    station.until = station.since->addMonths(1).addDays(-1);
    const QString step = QStringLiteral("rfid"), reply = QStringLiteral("reply"), ms = QStringLiteral("ms");
    figures.push_back(medianMs(kFigures[4].samples, [&](int) {
        check(source.readingSeries(station, step, reply, ms), "the station's series");
    }));
    RunFilter baseline;
    baseline.station = station.station;
    baseline.limit = 100;
    figures.push_back(medianMs(kFigures[5].samples, [&](int) {
        check(source.readingSeries(baseline, step, reply, ms), "the station's baseline");
    }));
    // As the board's own session asks it: without the server's JIT.
    exec(admin, QStringLiteral("SET jit = off"));
    figures.push_back(
        medianMs(kFigures[6].samples, [&](int) { check(board::stationTiles(admin), "the board"); }));
    exec(admin, QStringLiteral("RESET jit"));

    // The station's backlog, sent as the sender sends it.
    constexpr int kBacklog = 2000;
    QTemporaryDir dir;
    std::unique_ptr<RecordStore> store = backlog(dir.filePath(QStringLiteral("station.sqlite")), kBacklog);
    const double seconds = drain(*store, line.stationUri, kBacklog);
    figures.push_back(kBacklog / seconds);
    // The sent runs leave again, so that each size holds the generated runs alone.
    exec(admin, QStringLiteral("DELETE FROM runs WHERE station = 'bench-station'"));

    QSqlQuery size = admin.query();
    if (!size.exec(QStringLiteral("SELECT pg_database_size(current_database())")) || !size.next())
        fail(QStringLiteral("cannot read the database's size"));
    figures.push_back(size.value(0).toDouble() / double(runs));
    return figures;
}

QString sizeName(double millions)
{
    return QStringLiteral("%1 M").arg(millions);
}

} // namespace

void growth()
{
    const QList<double> sizes = sizesInMillions();
    const std::string server =
        qEnvironmentVariable("KV3_GROWTH_SERVER", QStringLiteral("test server")).toStdString();
    Line line;
    auto admin = connect(adminUri(line.database));
    prepareTemplates(*admin);
    // The fill ends now; a day in the middle of the first size's time and the last whole
    // month before this one, asked of every size.
    const QDateTime end = QDateTime::currentDateTimeUtc();
    const QDate day =
        end.addSecs(-qint64(sizes[0] * 1'000'000) * kSecondsBetweenRuns / 2).toOffsetFromUtc(8 * 3600).date();
    const QDate today = end.toOffsetFromUtc(8 * 3600).date();
    const QDate month = QDate(today.year(), today.month(), 1).addMonths(-1);
    qint64 filled = 0;
    std::vector<std::vector<double>> table;
    for (int round = 0; round < sizes.size(); ++round) {
        const qint64 runs = qint64(sizes[round] * 1'000'000);
        const auto begun = bench::Clock::now();
        fill(*admin, filled, runs, end);
        filled = runs;
        const double fillSeconds = bench::ms(bench::Clock::now() - begun) / 1000.0;
        const std::string prefix =
            "growth (" + server + "), " + sizeName(sizes[round]).toStdString() + " runs: ";
        bench::printRow(prefix + "fill to this size", fillSeconds, "s", 1);
        table.push_back(measure(line, *admin, runs, day, month));
        for (size_t f = 0; f < std::size(kFigures); ++f)
            bench::printRow(prefix + kFigures[f].name, table.back()[f], kFigures[f].unit,
                            kFigures[f].samples);
    }
    // How each figure grew: its value at each size over its value at the first.
    for (int round = 1; round < sizes.size(); ++round) {
        const std::string prefix = "growth (" + server + "), " + sizeName(sizes[round]).toStdString() +
                                   " / " + sizeName(sizes[0]).toStdString() + ": ";
        for (size_t f = 0; f < std::size(kFigures); ++f)
            bench::printRow(prefix + kFigures[f].name, table[round][f] / table[0][f], "x", 1);
    }
}

} // namespace kv3::bench_line

// SPDX-License-Identifier: GPL-3.0-or-later
// The server's runs by month: a server of the version before brought to the months in
// place with every row and answer kept, and old months archived and restored whole.
#include "LineFixture.h"
#include "line/Outbox.h"
#include "line/ServerArchive.h"
#include "line/ServerMonths.h"
#include "line/ServerRecords.h"
#include "line/ServerSchema.h"

#include <QEventLoop>
#include <QSqlDriver>
#include <QTimer>

using namespace kv3;
using namespace line;

namespace {

// Everything the server holds, as text a test compares: the counts, each table's rows
// (without the run's start that the months add to steps and measurements) and the views.
QString contents(LineDatabase& db)
{
    QString all =
        db.scalar(QStringLiteral("SELECT (SELECT count(*) FROM runs) || ' ' || (SELECT count(*) FROM"
                                 " steps) || ' ' || (SELECT count(*) FROM measurements)"))
            .toString();
    for (const char* table : {"runs", "steps", "measurements"})
        all += u'\n' + db.scalar(QStringLiteral(
                                     "SELECT md5(string_agg(row, '|' ORDER BY row)) FROM"
                                     " (SELECT (to_jsonb(t) - 'run_start')::text AS row FROM %1 t) AS rows")
                                     .arg(QLatin1String(table)))
                           .toString();
    for (const char* view : {"first_pass_yield", "demo_first_pass_yield"})
        all += u'\n' +
               db.scalar(QStringLiteral("SELECT string_agg(v::text, ' ' ORDER BY day, station) FROM %1 v")
                             .arg(QLatin1String(view)))
                   .toString();
    return all;
}

qint64 count(LineDatabase& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
}

// Runs with their start in each of the months given (+08:00), n of each, sent by st-1.
QList<TestRun> runsIn(const QStringList& months, int n)
{
    QList<TestRun> runs;
    for (const QString& month : months) {
        for (int i = 0; i < n; ++i) {
            TestRun run =
                samples::autoRun(QStringLiteral("U-%1-%2").arg(month).arg(i),
                                 samples::at(QStringLiteral("%1-10T08:00:00").arg(month)).addSecs(60 * i),
                                 i % 4 == 3 ? Outcome::Fail : Outcome::Pass);
            run.station = QStringLiteral("st-1");
            runs.append(run);
        }
    }
    return runs;
}

// The server's notifications of new runs, as the board hears them.
struct Listener
{
    std::unique_ptr<LineConnection> connection;
    QStringList heard;

    explicit Listener(const QString& uri) : connection(connectOrFail(uri))
    {
        if (!connection)
            return;
        QSqlDriver* driver = connection->database().driver();
        EXPECT_TRUE(driver->subscribeToNotification(kRunsChannel));
        QObject::connect(driver, &QSqlDriver::notification,
                         [this](const QString&, QSqlDriver::NotificationSource, const QVariant& payload) {
                             heard += payload.toString();
                         });
    }
    // Runs the event loop until count notifications came, or 10 s went by.
    bool waitFor(int count)
    {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(connection->database().driver(), &QSqlDriver::notification, &loop, [&] {
            if (heard.size() >= count)
                loop.quit();
        });
        limit.start(10000);
        if (heard.size() < count)
            loop.exec();
        return heard.size() >= count;
    }
};

} // namespace

// A server made by the version before the months, holding runs of five months (the
// first only in UTC: 1 October at +08:00), demo and production, passed, failed and not
// ready, with profiles and without: every row, view and reading is the same after the
// move, each row in its run's month, and the stations send as before.
TEST(LineMonths, TheMoveToMonthsKeepsEveryRowAndEveryAnswer)
{
    LineDatabase db({QStringLiteral("st-1"), QStringLiteral("st-2")}, kMonthlyLayoutVersion - 1);
    for (const char* sql : {
             "INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time, utc_offset_s,"
             " duration_ms, outcome, reason, profile)"
             " SELECT md5('run' || n)::uuid, 'U' || (n / 2), '王工', 'st-' || (1 + n % 2), '0.1',"
             "  CASE WHEN n % 7 = 0 THEN 'demo' ELSE 'production' END, 'auto',"
             "  timestamptz '2026-10-01 00:00:00+08' + n * interval '12 hours', 28800, 6000,"
             "  CASE WHEN n % 5 = 0 THEN 'fail' WHEN n % 11 = 0 THEN 'not-ready' ELSE 'pass' END,"
             "  CASE WHEN n % 5 = 0 THEN 'card: no reply' ELSE '' END, CASE WHEN n % 3 = 0 THEN 'line-a' "
             "ELSE '' END"
             " FROM generate_series(0, 239) AS n",
             "INSERT INTO steps (run_id, position, name, start_time, duration_ms, outcome, reason)"
             " SELECT r.id, p, (ARRAY['rfid', 'card', 'drawer'])[p + 1], r.start_time + p * interval '2 "
             "seconds',"
             "  1000 + p, CASE WHEN r.outcome = 'fail' AND p = 1 THEN 'fail' ELSE 'pass' END, ''"
             " FROM runs r, generate_series(0, 2) AS p",
             "INSERT INTO measurements (run_id, step, position, name, value, number, unit, limit_value, "
             "verdict)"
             " SELECT s.run_id, s.position, q, CASE WHEN q = 0 THEN 'reply' ELSE 'card' END,"
             "  (40 + s.duration_ms % 50)::text, CASE WHEN q = 0 THEN 40 + s.duration_ms % 50 END,"
             "  CASE WHEN q = 0 THEN 'ms' ELSE '' END, CASE WHEN q = 0 THEN '<= 300 ms' ELSE '' END,"
             "  CASE WHEN q = 0 THEN 'pass' ELSE 'unchecked' END"
             " FROM steps s, generate_series(0, 1) AS q",
         })
        ASSERT_FALSE(db.admin().exec(QString::fromUtf8(sql), QStringLiteral("fill"))) << sql;
    const QString before = contents(db);
    ASSERT_TRUE(before.startsWith(QStringLiteral("240 720 1440\n"))) << before.toStdString();

    const auto moved = setUpServer(db.admin());
    ASSERT_TRUE(moved.ok()) << moved.error().message.toStdString();
    EXPECT_EQ(moved.value(), QStringLiteral("brought from version %1 to %2")
                                 .arg(kMonthlyLayoutVersion - 1)
                                 .arg(kLatestServerSchemaVersion));
    EXPECT_EQ(contents(db), before);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT relkind FROM pg_class WHERE relname = 'runs'")).toString(),
              "p");
    // Each run and its rows in its month of UTC.
    for (const auto& [month, runs] :
         {std::pair{"2026m09", 1}, {"2026m10", 62}, {"2026m11", 60}, {"2026m12", 62}, {"2027m01", 55}}) {
        SCOPED_TRACE(month);
        EXPECT_EQ(count(db, QStringLiteral("runs_y%1").arg(QLatin1String(month))), runs);
        EXPECT_EQ(count(db, QStringLiteral("steps_y%1").arg(QLatin1String(month))), 3 * runs);
        EXPECT_EQ(count(db, QStringLiteral("measurements_y%1").arg(QLatin1String(month))), 6 * runs);
    }
    EXPECT_EQ(count(db, QStringLiteral("runs_default")), 0);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'kv3_move'")).toInt(), 0);

    // A viewer reads every run with its steps and readings, a page across the months.
    auto records = ServerRecords::open(db.addViewer(QStringLiteral("supervisor")));
    ASSERT_TRUE(records.ok()) << records.error().message.toStdString();
    qint64 runs = 0, steps = 0, measurements = 0;
    ASSERT_TRUE(
        samples::noFault(records.value()->forEachRun({}, RunOrder::OldestFirst, [&](const TestRun& run) {
            ++runs;
            steps += run.steps.size();
            for (const TestStep& step : run.steps)
                measurements += step.measurements.size();
            return true;
        })));
    EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(runs).arg(steps).arg(measurements), "240 720 1440");

    // A station sends as before, into a month the server has no table for yet too, and
    // each new run is notified.
    Listener board(db.adminUri());
    LocalStation local;
    const QList<TestRun> sent = runsIn({QStringLiteral("2026-11"), QStringLiteral("2027-03")}, 2);
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(sent)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    ASSERT_EQ(forwardBatch(*local.store, *station, 100).value(), 4);
    EXPECT_TRUE(board.waitFor(4)) << board.heard.join(u' ').toStdString();
    EXPECT_EQ(count(db, QStringLiteral("runs_y2027m03")), 2);
    // Each month's table, the new one too, names the line on its new runs and notifies them, also those a
    // plant's subscription applies (always).
    EXPECT_EQ(
        db.scalar(QStringLiteral(
                      "SELECT string_agg(DISTINCT tgname || ' ' || tgenabled::text, ', ') FROM pg_trigger"
                      " WHERE tgrelid IN (SELECT inhrelid FROM pg_inherits"
                      "  WHERE inhparent = 'runs'::regclass) AND NOT tgisinternal"))
            .toString(),
        "runs_line O, runs_notify A");
    EXPECT_EQ(count(db, QStringLiteral("measurements_y2027m03")),
              count(db, QStringLiteral("measurements WHERE run_start >= "
                                       "'2027-03-01Z'")));
    const auto back = records.value()->loadRun(sent.last().id);
    ASSERT_TRUE(back.ok() && back.value()) << (back ? "not found" : back.error().message.toStdString());
    EXPECT_EQ(*back.value(), sent.last());
}

// Months that ended before the bound leave the live tables whole (a run of a month
// that had no table yet among them), are counted nowhere live, and come back identical,
// with a run that arrived for the month while it was archived, and with a column the
// live runs got meanwhile.
TEST(LineMonths, OldMonthsGoToTheArchiveAndComeBackWhole)
{
    LineDatabase db;
    LocalStation local;
    const QList<TestRun> runs = runsIn({QStringLiteral("2026-09"), QStringLiteral("2026-10"),
                                        QStringLiteral("2026-11"), QStringLiteral("2026-12")},
                                       5);
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    ASSERT_EQ(forwardBatch(*local.store, *station, 100).value(), runs.size());
    // An administrator's own run of a month without a table: kept in the default table.
    ASSERT_FALSE(db.admin().exec(
        QStringLiteral("INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time,"
                       " utc_offset_s, duration_ms, outcome) VALUES (gen_random_uuid(), 'OLD', 'x', 'st-1',"
                       " '0.1', 'production', 'auto', '2026-05-05Z', 0, 1, 'pass')"),
        QStringLiteral("insert")));
    ASSERT_EQ(count(db, QStringLiteral("runs_default")), 1);
    const qint64 units = db.scalar(QStringLiteral("SELECT sum(units) FROM first_pass_yield")).toLongLong();

    const auto archived = archiveMonths(db.admin(), QDate(2026, 11, 15));
    ASSERT_TRUE(archived.ok()) << archived.error().message.toStdString();
    const QList<ArchivedMonth> expected{
        {QDate(2026, 5, 1), 1}, {QDate(2026, 9, 1), 5}, {QDate(2026, 10, 1), 5}};
    EXPECT_EQ(archived.value(), expected);
    EXPECT_EQ(archivedMonths(db.admin()).value(), expected);
    EXPECT_EQ(count(db, QStringLiteral("runs")), 10);
    EXPECT_EQ(count(db, QStringLiteral("runs_default")), 0);
    qint64 readings = 0;
    for (const TestRun& run : runs.mid(0, 5))
        for (const TestStep& step : run.steps)
            readings += step.measurements.size();
    EXPECT_EQ(count(db, QStringLiteral("archive.measurements_y2026m09")), readings);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT sum(units) FROM first_pass_yield")).toLongLong(), units - 11);
    auto records = ServerRecords::open(db.adminUri());
    ASSERT_TRUE(records.ok()) << records.error().message.toStdString();
    EXPECT_EQ(records.value()->findRuns({}).value().size(), 10);
    EXPECT_FALSE(records.value()->loadRun(runs[5].id).value().has_value());
    // Archiving again moves nothing.
    EXPECT_EQ(archiveMonths(db.admin(), QDate(2026, 11, 1)).value(), QList<ArchivedMonth>());

    // A late run of October, sent while October is archived, stays live and joins it.
    TestRun late = runsIn({QStringLiteral("2026-10")}, 6).last();
    ASSERT_TRUE(samples::noFault(local.store->writeRuns({late})));
    ASSERT_EQ(forwardBatch(*local.store, *station, 100).value(), 1);
    EXPECT_EQ(count(db, QStringLiteral("runs")), 11);
    // A later version's column on the live runs: the month restored gets it too.
    ASSERT_FALSE(
        db.admin().exec(QStringLiteral("ALTER TABLE runs ADD COLUMN later text NOT NULL DEFAULT 'x'"),
                        QStringLiteral("add a column")));
    const auto restored = restoreMonth(db.admin(), QDate(2026, 10, 1));
    ASSERT_TRUE(restored.ok()) << restored.error().message.toStdString();
    EXPECT_EQ(restored.value(), (ArchivedMonth{QDate(2026, 10, 1), 6}));
    EXPECT_EQ(count(db, QStringLiteral("runs")), 16);
    EXPECT_EQ(count(db, QStringLiteral("runs WHERE later = 'x'")), 16);
    for (const TestRun& run : runs.mid(5, 5) + QList<TestRun>{late}) {
        const auto back = records.value()->loadRun(run.id);
        ASSERT_TRUE(back.ok() && back.value()) << run.serial.toStdString();
        EXPECT_EQ(*back.value(), run);
    }
    EXPECT_EQ(archivedMonths(db.admin()).value(), expected.mid(0, 2));

    const auto again = restoreMonth(db.admin(), QDate(2026, 10, 1));
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(again.error().message.contains(QStringLiteral("no month 2026-10 is archived")))
        << again.error().message.toStdString();
    LineDatabase older({QStringLiteral("st-1")}, kMonthlyLayoutVersion - 1);
    const auto refused = archiveMonths(older.admin(), QDate(2026, 11, 1));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().message.contains(QStringLiteral("kv3-test server-setup")))
        << refused.error().message.toStdString();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Many lines, one plant: two lines' servers and a plant's, each a real PostgreSQL 15
// server, set up with the commands (server-setup --line, plant-setup). Each line's runs
// reach the plant once, with the line's name, through a line's server stopped and
// started, the plant away while the lines record, and a second set-up; the records
// window, history, export and the board read the plant line by line.
#include "PlantServers.h"
#include "RecordSamples.h"
#include "board/LineState.h"
#include "line/LineIdentity.h"
#include "line/Outbox.h"
#include "line/PlantSetup.h"
#include "line/ServerSchema.h"
#include "recordsview/RecordsWindow.h"
#include "station/ExportCommand.h"
#include "station/PlantCommand.h"
#include "station/ServerCommands.h"

#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QSqlDriver>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <qcustomplot.h>

using namespace plant;

namespace {

const QString kLine1 = QStringLiteral("line-1");
const QString kLine2 = QStringLiteral("line-2");
const QString kPlant = QStringLiteral("plant");

struct Output
{
    QBuffer out, err;
    Output()
    {
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
    }
    QString text() const { return QString::fromUtf8(out.data()); }
    QString error() const { return QString::fromUtf8(err.data()); }
};

// n runs of the station, serials PREFIX000000 on.
QList<kv3::TestRun> runsOf(const QString& station, int n, const QString& prefix)
{
    QList<kv3::TestRun> runs;
    const QDateTime start = samples::at(QStringLiteral("2027-01-02T08:00:00"));
    for (int i = 0; i < n; ++i) {
        kv3::TestRun run =
            samples::autoRun(QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0')),
                             start.addSecs(60 * i), i % 4 == 3 ? kv3::Outcome::Fail : kv3::Outcome::Pass);
        run.station = station;
        runs.append(run);
    }
    return runs;
}

void send(kv3::LineConnection* station, const QList<kv3::TestRun>& runs)
{
    ASSERT_TRUE(station);
    const kv3::StoreStatus fault = kv3::sendRuns(*station, runs);
    ASSERT_FALSE(fault) << fault->message.toStdString();
}

int setUpLine(PlantDatabases& db, const QString& cluster, const QString& name, QString* said = nullptr)
{
    Output output;
    const int status = station::runServerSetup({db.adminUri(cluster), name}, output.out, output.err);
    if (said)
        *said = output.text() + output.error();
    EXPECT_EQ(status, 0) << output.error().toStdString();
    return status;
}

// plant-setup PLANT LINE..., its exit status; what it said in *said.
int setUpPlant(PlantDatabases& db, const QStringList& clusters, QString* said = nullptr,
               const QString& role = {})
{
    QStringList lines;
    for (const QString& cluster : clusters)
        lines += db.adminUri(cluster);
    Output output;
    const int status = station::runPlantSetup({db.adminUri(kPlant), lines, role}, output.out, output.err);
    if (said)
        *said = output.text() + output.error();
    return status;
}

// Each line's runs, steps and measurements as counted on a server: "line-1 3 12 40; ...".
QString counts(PlantDatabases& db, const QString& cluster)
{
    return db
        .scalar(cluster, QStringLiteral(
                             "SELECT coalesce(string_agg(format('%s %s %s %s', line, runs, ids, steps), '; '"
                             "  ORDER BY line), '') FROM (SELECT r.line, count(*) AS runs,"
                             "  count(DISTINCT r.id) AS ids, sum((SELECT count(*) FROM steps s"
                             "   WHERE s.run_id = r.id)) AS steps FROM runs r GROUP BY r.line) AS c"))
        .toString();
}

// Waits until the plant holds what expected says, re-reading when the plant notifies
// a new run and every 100 ms (a table's first copy notifies nothing per step); at most
// 30 s. What the plant holds at the end.
QString plantReaches(PlantDatabases& db, const QString& expected)
{
    kv3::LineConnection& plant = db.socket(kPlant);
    QSqlDriver* driver = plant.database().driver();
    driver->subscribeToNotification(QStringLiteral("kv3_runs"));
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    deadline.setSingleShot(true);
    QString held = counts(db, kPlant);
    const auto check = [&] {
        held = counts(db, kPlant);
        if (held == expected)
            loop.quit();
    };
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    QObject::connect(driver, &QSqlDriver::notification, &loop, check);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (held != expected) {
        poll.start(100);
        deadline.start(30000);
        loop.exec();
    }
    driver->unsubscribeFromNotification(QStringLiteral("kv3_runs"));
    return held;
}

// What the cluster's server has logged so far.
QByteArray serverLog(const QString& cluster)
{
    QFile root(qEnvironmentVariable("KV3_PLANT_TEST_DIR") + u'/' + cluster + QStringLiteral("/server-root"));
    if (!root.open(QIODevice::ReadOnly))
        return {};
    QFile log(QString::fromUtf8(root.readAll().trimmed()) + QStringLiteral("/server.log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

} // namespace

TEST(PlantReplication, EachLinesRunsArriveOnceWithItsNameAndASecondSetUpChangesNothing)
{
    PlantDatabases db;
    // Line 1's server had runs before lines had names (its records of the version
    // before): they get the name when it is brought up to date and named.
    setUpLine(db, kLine1, {});
    auto station1 = db.station(kLine1, QStringLiteral("plant-st-a"));
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 3, QStringLiteral("A")));
    for (const char* sql : {"DROP POLICY viewers_read ON runs", "DROP TRIGGER runs_line ON runs",
                            "DROP FUNCTION runs_line()", "ALTER TABLE runs DROP COLUMN line",
                            "DROP TABLE line_identity", "UPDATE schema_version SET version = 6"})
        ASSERT_FALSE(db.socket(kLine1).exec(QString::fromLatin1(sql))) << sql;
    QString said;
    setUpLine(db, kLine1, kLine1, &said);
    EXPECT_TRUE(
        said.contains(QStringLiteral("brought from version 6 to %1, named the line \"line-1\" (3 runs "
                                     "named so)")
                          .arg(kv3::kLatestServerSchemaVersion)))
        << said.toStdString();
    setUpLine(db, kLine2, kLine2);
    auto station2 = db.station(kLine2, QStringLiteral("plant-st-b"));
    send(station2.get(), runsOf(QStringLiteral("plant-st-b"), 2, QStringLiteral("B")));

    // The plant receives line 1 first: its history, then what it takes. Servers that
    // log every statement log no replication password.
    for (const QString& cluster : {kLine1, kPlant})
        ASSERT_FALSE(db.socket(cluster).exec(
            QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(db.name())));
    ASSERT_EQ(setUpPlant(db, {kLine1}, &said), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The line \"line-1\""))) << said.toStdString();
    for (const QString& cluster : {kLine1, kPlant}) {
        const QByteArray log = serverLog(cluster);
        EXPECT_TRUE(
            log.contains(cluster == kPlant ? "COMMENT ON SUBSCRIPTION" : "CREATE PUBLICATION kv3_plant"))
            << "not logged on " << cluster.toStdString();
        EXPECT_FALSE(log.contains(kReplicationPassword.toUtf8())) << cluster.toStdString();
    }
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 2, QStringLiteral("C")));
    EXPECT_EQ(plantReaches(db, QStringLiteral("line-1 5 5 20")), QStringLiteral("line-1 5 5 20"));

    // Line 2 added later is caught up with its history; line 1 stays as it was.
    ASSERT_EQ(setUpPlant(db, {kLine1, kLine2}, &said), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The line \"line-1\" (%1): received already; nothing changed")
                                  .arg(QStringLiteral("127.0.0.1:%1").arg(cluster(kLine1).port))))
        << said.toStdString();
    send(station2.get(), runsOf(QStringLiteral("plant-st-b"), 1, QStringLiteral("D")));
    const QString both = QStringLiteral("line-1 5 5 20; line-2 3 3 12");
    EXPECT_EQ(plantReaches(db, both), both);
    EXPECT_EQ(counts(db, kLine1), QStringLiteral("line-1 5 5 20"));

    // A run sent again (an acknowledgement lost) is once on the line and at the plant;
    // a station cannot give its run another line's name.
    kv3::TestRun forged = runsOf(QStringLiteral("plant-st-a"), 1, QStringLiteral("E")).first();
    send(station1.get(), {forged});
    send(station1.get(), {forged});
    ASSERT_FALSE(station1->exec(
        QStringLiteral("INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time,"
                       " utc_offset_s, duration_ms, outcome, line) VALUES (gen_random_uuid(), 'F1', 'op',"
                       " 'plant-st-a', '1', 'production', 'rfid', now(), 0, 1, 'pass', 'line-2')")));
    const QString after = QStringLiteral("line-1 7 7 24; line-2 3 3 12");
    EXPECT_EQ(plantReaches(db, after), after);

    // Again: nothing changes on any of the three servers.
    const auto state = [&] {
        QStringList parts;
        parts +=
            db.scalar(kPlant, QStringLiteral("SELECT string_agg(subname || ' ' || subenabled || ' ' ||"
                                             " subslotname, ', ' ORDER BY subname) FROM pg_subscription"))
                .toString();
        for (const QString& line : {kLine1, kLine2}) {
            parts +=
                db.scalar(line, QStringLiteral("SELECT string_agg(slot_name, ', ') FROM pg_replication_slots"
                                               " WHERE database = current_database()"))
                    .toString();
            parts += db.scalar(line, QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname ="
                                                    " 'kv3_replication'"))
                         .toString();
            parts += db.scalar(line, QStringLiteral("SELECT count(*) FROM pg_publication")).toString();
        }
        return parts;
    };
    const QStringList before = state();
    ASSERT_EQ(setUpPlant(db, {kLine2, kLine1}, &said), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("receives 2 lines (0 new)"))) << said.toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(counts(db, kPlant), after);
    EXPECT_TRUE(before.first().startsWith(QStringLiteral("line-1 true kv3_line_1_")))
        << before.first().toStdString();
}

TEST(PlantReplication, APlantCatchesUpWithALineServerStoppedAndStartedAndALineKeepsItsRunsWhileThePlantIsAway)
{
    PlantDatabases db;
    setUpLine(db, kLine1, kLine1);
    setUpLine(db, kLine2, kLine2);
    QString said;
    ASSERT_EQ(setUpPlant(db, {kLine1, kLine2}, &said), 0) << said.toStdString();
    auto station1 = db.station(kLine1, QStringLiteral("plant-st-a"));
    auto station2 = db.station(kLine2, QStringLiteral("plant-st-b"));

    // Line 1's server stops right after it took runs, before or after the plant had them.
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 4, QStringLiteral("A")));
    station1.reset();
    ASSERT_TRUE(db.halt(kLine1));
    send(station2.get(), runsOf(QStringLiteral("plant-st-b"), 2, QStringLiteral("B")));
    ASSERT_TRUE(db.resume(kLine1));
    station1 = db.station(kLine1, QStringLiteral("plant-st-a"));
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 1, QStringLiteral("C")));
    const QString first = QStringLiteral("line-1 5 5 20; line-2 2 2 8");
    EXPECT_EQ(plantReaches(db, first), first);

    // The plant away: both lines go on taking runs and keep them.
    ASSERT_TRUE(db.halt(kPlant));
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 3, QStringLiteral("D")));
    send(station2.get(), runsOf(QStringLiteral("plant-st-b"), 3, QStringLiteral("E")));
    EXPECT_EQ(counts(db, kLine1), QStringLiteral("line-1 8 8 32"));
    EXPECT_EQ(counts(db, kLine2), QStringLiteral("line-2 5 5 20"));
    ASSERT_TRUE(db.resume(kPlant));
    const QString all = QStringLiteral("line-1 8 8 32; line-2 5 5 20");
    EXPECT_EQ(plantReaches(db, all), all);
}

TEST(PlantReplication, NoRunIsLeftOutWhileAPlantsSetUpMakesItsTablesAgain)
{
    PlantDatabases db;
    setUpLine(db, kLine1, kLine1);
    QString said;
    ASSERT_EQ(setUpPlant(db, {kLine1}, &said), 0) << said.toStdString();
    auto station1 = db.station(kLine1, QStringLiteral("plant-st-a"));
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 2, QStringLiteral("A")));
    ASSERT_EQ(plantReaches(db, QStringLiteral("line-1 2 2 8")), QStringLiteral("line-1 2 2 8"));

    // As a newer version's set-up would: the runs table made again, its rows copied,
    // while the line takes more runs. A subscription that went on would receive them
    // for a table it does not list, and leave them out.
    kv3::LineConnection& plant = db.socket(kPlant);
    ASSERT_FALSE(kv3::pauseSubscriptions(plant, {kLine1}));
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 2, QStringLiteral("B")));
    for (const char* sql :
         {"ALTER TABLE runs RENAME TO runs_before", "CREATE TABLE runs (LIKE runs_before INCLUDING DEFAULTS)",
          "INSERT INTO runs SELECT * FROM runs_before"})
        ASSERT_FALSE(plant.exec(QString::fromLatin1(sql))) << sql;
    const kv3::StoreStatus resumed = kv3::resumeSubscriptions(plant, {kLine1});
    ASSERT_FALSE(resumed) << resumed->message.toStdString();
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 1, QStringLiteral("C")));
    EXPECT_EQ(plantReaches(db, QStringLiteral("line-1 5 5 20")), QStringLiteral("line-1 5 5 20"));
}

TEST(PlantReplication, PlantSetUpRefusesWhatCannotWorkBeforeChangingAnything)
{
    PlantDatabases db;
    setUpLine(db, kLine1, kLine1);
    setUpLine(db, kLine2, kLine2);
    // A server of the plant's cluster as a line: its wal_level is the default.
    Output unpublished;
    ASSERT_EQ(station::runServerSetup({db.adminUri(kPlant), {}}, unpublished.out, unpublished.err), 0);

    const struct
    {
        const char* why;
        QStringList lines;
        QString role;
        QString message;
    } cases[] = {
        {"a line's server without logical decoding",
         {kLine1, kPlant},
         {},
         QStringLiteral("its wal_level is \"replica\", and a plant needs \"logical\"")},
        {"the same line twice",
         {kLine1, kLine1},
         {},
         QStringLiteral("Two lines' servers are named \"line-1\"")},
        {"no password for the plant's role",
         {kLine1},
         QStringLiteral("kv3_plant_nopass"),
         QStringLiteral(
             "No password for the plant's role \"kv3_plant_nopass\" on the line's server at 127.0.0.1:")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QString said;
        EXPECT_EQ(setUpPlant(db, c.lines, &said, c.role), 2);
        EXPECT_TRUE(said.contains(c.message)) << said.toStdString();
        EXPECT_EQ(db.scalar(kPlant, QStringLiteral("SELECT count(*) FROM pg_subscription")).toInt(), 0);
        EXPECT_EQ(db.scalar(kLine1, QStringLiteral("SELECT count(*) FROM pg_publication")).toInt(), 0);
    }

    // A plant that cannot reach a line: the plant's server is refused by the line's (the
    // role there has another password). Nothing is received, and the reason is the
    // plant's connection's.
    ASSERT_FALSE(db.socket(kLine1).exec(QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kv3_plant_other') THEN"
        " CREATE ROLE kv3_plant_other LOGIN REPLICATION PASSWORD 'not-this-one'; END IF; END $$")));
    db.addPassword(kLine1, QStringLiteral("kv3_plant_other"), QStringLiteral("guessed"));
    QString said;
    EXPECT_EQ(setUpPlant(db, {kLine1}, &said, QStringLiteral("kv3_plant_other")), 2);
    EXPECT_TRUE(said.contains(
        QStringLiteral("cannot reach the line \"line-1\" at 127.0.0.1:%1").arg(cluster(kLine1).port)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("password authentication failed"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("guessed")));

    // A second server under a name the plant already receives.
    ASSERT_EQ(setUpPlant(db, {kLine1}, &said), 0) << said.toStdString();
    Output renamed;
    ASSERT_EQ(station::runServerSetup({db.adminUri(kLine2), kLine1}, renamed.out, renamed.err), 2);
    EXPECT_TRUE(renamed.error().contains(QStringLiteral("is the line \"line-2\" and keeps that name")))
        << renamed.error().toStdString();
    ASSERT_FALSE(db.socket(kLine2).exec(QStringLiteral("UPDATE line_identity SET name = 'line-1'")));
    EXPECT_EQ(setUpPlant(db, {kLine2}, &said), 2);
    EXPECT_TRUE(said.contains(
        QStringLiteral("The plant already receives a line named \"line-1\" from another server")))
        << said.toStdString();
}

TEST(PlantReplication, ThePlantsRunsAreReadLineByLineInTheWindowTheCommandsAndTheBoard)
{
    PlantDatabases db;
    setUpLine(db, kLine1, kLine1);
    setUpLine(db, kLine2, kLine2);
    QString said;
    ASSERT_EQ(setUpPlant(db, {kLine1, kLine2}, &said), 0) << said.toStdString();
    auto station1 = db.station(kLine1, QStringLiteral("plant-st-a"));
    auto station2 = db.station(kLine2, QStringLiteral("plant-st-b"));
    send(station1.get(), runsOf(QStringLiteral("plant-st-a"), 3, QStringLiteral("A")));
    // The same unit tested on both lines.
    send(station2.get(), runsOf(QStringLiteral("plant-st-b"), 2, QStringLiteral("A")));
    const QString both = QStringLiteral("line-1 3 3 12; line-2 2 2 8");
    ASSERT_EQ(plantReaches(db, both), both);
    const QString plantViewer = db.viewer(kPlant, QStringLiteral("plant-viewer"));

    // The window: a line to choose on the plant's server, its runs and yield alone.
    {
        records::RecordsWindow window(plantViewer);
        auto* lines = window.findChild<QComboBox*>(QStringLiteral("lineCombo"));
        EXPECT_TRUE(lines->isVisibleTo(&window));
        ASSERT_EQ(lines->count(), 3);
        EXPECT_EQ(lines->itemData(2).toString(), kLine2);
        auto* runs = window.findChild<QTableView*>(QStringLiteral("runsView"));
        EXPECT_EQ(runs->model()->rowCount(), 5);
        lines->setCurrentIndex(2);
        window.refresh();
        EXPECT_EQ(runs->model()->rowCount(), 2);
        auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("stationPlot"));
        window.findChild<QTabWidget*>(QStringLiteral("detailTabs"))->setCurrentWidget(plot->parentWidget());
        ASSERT_EQ(plot->plottableCount(), 1);
        // Line 2's first runs of its units, A000000 and A000001, both passed there.
        auto* bars = static_cast<QCPBars*>(plot->plottable(0));
        ASSERT_EQ(bars->data()->size(), 1);
        EXPECT_DOUBLE_EQ(bars->data()->at(0)->value, 100.0);
    }
    // A station's file has no line to choose.
    {
        samples::Folder folder;
        ASSERT_TRUE(samples::open(folder.database()));
        records::RecordsWindow window(folder.database());
        EXPECT_FALSE(window.findChild<QComboBox*>(QStringLiteral("lineCombo"))->isVisibleTo(&window));
    }

    // history and export: by line on the plant's server; on a line's own server its own
    // name is every run; a station's file is refused with the reason.
    const struct
    {
        QString where;
        QString line;
        int historyRuns;
        int exportedRuns;
    } reads[] = {
        {plantViewer, {}, 2, 5},
        {plantViewer, kLine1, 1, 3},
        {plantViewer, kLine2, 1, 2},
        {plantViewer, QStringLiteral("line-3"), 0, 0},
        {db.viewer(kLine1, QStringLiteral("plant-viewer")), kLine1, 1, 3},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE((read.where + u' ' + read.line).toStdString());
        Output history;
        const int status = station::runHistory({QStringLiteral("A000000"), read.where, true, read.line},
                                               history.out, history.err);
        EXPECT_EQ(status, read.historyRuns > 0 ? 0 : 1) << history.error().toStdString();
        EXPECT_EQ(history.text().count(u'\n'), read.historyRuns);
        Output exported;
        station::ExportArguments arguments;
        arguments.format = kv3::ExportFormat::JsonLines;
        arguments.database = read.where;
        arguments.line = read.line;
        ASSERT_EQ(station::runExport(arguments, exported.out, exported.err), 0)
            << exported.error().toStdString();
        EXPECT_EQ(exported.text().count(u'\n'), read.exportedRuns);
    }
    samples::Folder folder;
    ASSERT_TRUE(samples::open(folder.database()));
    Output refused;
    EXPECT_EQ(station::runHistory({QStringLiteral("A000000"), folder.database(), false, kLine1}, refused.out,
                                  refused.err),
              2);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("a station's record file holds no line's name")))
        << refused.error().toStdString();

    // The board on the plant's server, limited to one line: that line's stations only,
    // and no tile for another line's run.
    auto address = kv3::parseLineAddress(plantViewer);
    ASSERT_TRUE(address);
    address->line = kLine2;
    auto viewer = kv3::LineConnection::open(address.value());
    ASSERT_TRUE(viewer) << viewer.error().message.toStdString();
    const auto tiles = board::stationTiles(*viewer.value());
    ASSERT_TRUE(tiles) << tiles.error().message.toStdString();
    ASSERT_EQ(tiles->size(), 1);
    EXPECT_EQ(tiles->at(0).toObject().value(QStringLiteral("station")).toString(),
              QStringLiteral("plant-st-b"));
    EXPECT_EQ(tiles->at(0).toObject().value(QStringLiteral("serial")).toString(), QStringLiteral("A000001"));
    const QString lineOneRun =
        db.scalar(kPlant, QStringLiteral("SELECT id::text FROM runs WHERE line = 'line-1' LIMIT 1"))
            .toString();
    const auto other = board::tileOfRun(*viewer.value(), lineOneRun);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->has_value());
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The drills of a line: the server stopped in the middle of a series and started again,
// connections cut from the server's side while runs are being sent, and ten stations
// sending at once. Every run arrives exactly once.
#include "LineFixture.h"
#include "line/Outbox.h"
#include "line/RunSender.h"

#include <QProcess>
#include <QSqlError>

using namespace kv3;
using namespace line;

namespace {

RunSender::Options quickSender(int batchSize)
{
    RunSender::Options options;
    options.batchSize = batchSize;
    options.pollInterval = std::chrono::milliseconds(50);
    options.firstRetry = std::chrono::milliseconds(100);
    options.longestRetry = std::chrono::milliseconds(1000);
    options.connection.connectTimeout = std::chrono::seconds(5);
    return options;
}

QSet<QUuid> idsOf(const QList<TestRun>& runs)
{
    QSet<QUuid> ids;
    for (const TestRun& run : runs)
        ids.insert(run.id);
    return ids;
}

} // namespace

TEST(LineDrill, TheServerStoppedAndStartedInTheMiddleOfASeries)
{
    LineDatabase db;
    LocalStation local;
    RunSender sender(local.path(), parseLineAddress(db.stationUri(QStringLiteral("st-1"))).value(),
                     quickSender(20));
    SenderWatch watch(sender);

    const QList<TestRun> runs = stationRuns(QStringLiteral("st-1"), 300);
    auto record = [&](int round) {
        ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs.mid(round * 50, 50))));
        sender.sendNow();
    };
    record(0);
    record(1);
    ASSERT_TRUE(watch.waitFor([&] { return watch.sentRuns > 0; }));
    ASSERT_TRUE(serverScript(QStringLiteral("halt")));
    record(2);
    record(3);
    ASSERT_TRUE(watch.waitFor([&] { return !watch.faults.isEmpty(); }));
    ASSERT_TRUE(serverScript(QStringLiteral("resume")));
    db.reconnect();
    record(4);
    record(5);
    ASSERT_TRUE(watch.waitFor([&] { return watch.sentRuns >= 300 && watch.backlog == 0; }, 120000));

    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 300);
    EXPECT_EQ(serverRunIds(db), idsOf(runs));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM steps")).toInt(), 4 * 300);
    EXPECT_EQ(backlogSize(*local.store).value(), 0);
}

TEST(LineDrill, ConnectionsCutByTheServerWhileSending)
{
    LineDatabase db;
    LocalStation local;
    const QList<TestRun> runs = stationRuns(QStringLiteral("st-1"), 2000);
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));

    // A station that cannot log in fails here with the reason, not at the wait's end.
    const QString uri = db.stationUri(QStringLiteral("st-1"));
    ASSERT_TRUE(connectOrFail(uri));
    RunSender sender(local.path(), parseLineAddress(uri).value(), quickSender(40));
    SenderWatch watch(sender);
    int cut = 0;
    // Each batch's arrival is the moment the next one is under way: cut it.
    QObject::connect(&sender, &RunSender::sent, &sender, [&] {
        if (cut >= 15)
            return;
        QSqlQuery terminate = db.admin().query();
        if (terminate.exec(QStringLiteral(
                "SELECT count(*) FILTER (WHERE pg_terminate_backend(pid)) FROM pg_stat_activity"
                " WHERE datname = current_database() AND pid <> pg_backend_pid()"
                " AND application_name = 'kv3-bench'")) &&
            terminate.next())
            cut += terminate.value(0).toInt();
    });
    // A cut shows as a lost connection; any other fault (the login refused after a cut)
    // ends the drill at once.
    auto otherFault = [&] {
        for (const QString& fault : watch.faults) {
            if (!fault.contains(QStringLiteral("the connection was lost")))
                return fault;
        }
        return QString();
    };
    ASSERT_TRUE(watch.waitFor([&] { return watch.backlog == 0 || !otherFault().isEmpty(); }, 120000));
    ASSERT_EQ(otherFault(), QString());

    EXPECT_GT(cut, 0);
    EXPECT_FALSE(watch.faults.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 2000);
    EXPECT_EQ(serverRunIds(db), idsOf(runs));
    int measurements = 0;
    for (const TestRun& run : runs) {
        for (const TestStep& step : run.steps)
            measurements += step.measurements.size();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM measurements")).toInt(), measurements);
}

TEST(LineDrill, TenStationsSendingAThousandRunsEachAtOnce)
{
    QStringList stations;
    for (int i = 0; i < 10; ++i)
        stations += QStringLiteral("st-%1").arg(i);
    LineDatabase db(stations);
    QList<QProcess*> children;
    for (const QString& station : stations) {
        auto* child = new QProcess;
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QStringLiteral(KV3_LINE_STATION_CHILD),
                     {db.filePath(station + QStringLiteral(".sqlite")), db.stationUri(station), station,
                      QStringLiteral("1000")});
        children.append(child);
    }
    for (QProcess* child : children) {
        EXPECT_TRUE(child->waitForFinished(600000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0);
        delete child;
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 10000);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(DISTINCT id) FROM runs")).toInt(), 10000);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(DISTINCT serial) FROM runs")).toInt(), 10000);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT string_agg(DISTINCT n::text, ',') FROM"
                                       " (SELECT count(*) AS n FROM runs GROUP BY station) AS per_station"))
                  .toString(),
              QStringLiteral("1000"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM steps")).toInt(), 10000);
}

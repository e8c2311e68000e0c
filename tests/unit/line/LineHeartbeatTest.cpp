// SPDX-License-Identifier: GPL-3.0-or-later
// The station's heartbeat against a real PostgreSQL: what it writes and who may write
// it, and that a server that is away never holds up a run.
#include "LineFixture.h"
#include "line/StationHeartbeat.h"
#include "recording/StationRecording.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace kv3;
using namespace line;
using namespace std::chrono_literals;

namespace {

// What a heartbeat reported, and waiting for it in the event loop.
class BeatWatch
{
public:
    explicit BeatWatch(StationHeartbeat& heartbeat) : m_heartbeat(heartbeat)
    {
        QObject::connect(&heartbeat, &StationHeartbeat::sent, &m_context,
                         [this](StationHeartbeat::State state) { sent.append(state); });
        QObject::connect(&heartbeat, &StationHeartbeat::fault, &m_context,
                         [this](const StoreError& error) { faults.append(error.message); });
    }

    // Runs the event loop until done() holds after a report; false when it does not
    // within the deadline, which only ends a test that has failed.
    bool waitFor(const std::function<bool()>& done)
    {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        auto check = [&] {
            if (done())
                loop.quit();
        };
        const QMetaObject::Connection connections[] = {
            QObject::connect(&m_heartbeat, &StationHeartbeat::sent, &loop, check, Qt::QueuedConnection),
            QObject::connect(&m_heartbeat, &StationHeartbeat::fault, &loop, check, Qt::QueuedConnection),
        };
        if (!done()) {
            deadline.start(30000);
            loop.exec();
        }
        for (const auto& connection : connections)
            QObject::disconnect(connection);
        return done();
    }

    QList<StationHeartbeat::State> sent;
    QStringList faults;

private:
    StationHeartbeat& m_heartbeat;
    QObject m_context;
};

StationHeartbeat::Options every(std::chrono::milliseconds interval)
{
    StationHeartbeat::Options options;
    options.interval = interval;
    return options;
}

QStringList* g_messages = nullptr;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_messages)
        g_messages->append(message);
}

} // namespace

TEST(StationHeartbeat, AStationWritesOnlyItsOwnRowAndTheServerSaysWhenItHeardIt)
{
    LineDatabase db({QStringLiteral("st-1"), QStringLiteral("st-2")});
    StationHeartbeat theirs(parseLineAddress(db.stationUri(QStringLiteral("st-2"))).value(), every(1h));
    BeatWatch theirWatch(theirs);
    ASSERT_TRUE(theirWatch.waitFor([&] { return !theirWatch.sent.isEmpty(); }))
        << theirWatch.faults.join(u'\n').toStdString();

    {
        StationHeartbeat heartbeat(parseLineAddress(db.stationUri(QStringLiteral("st-1"))).value(),
                                   every(100ms));
        BeatWatch watch(heartbeat);
        const QDateTime since =
            QDateTime::fromString(QStringLiteral("2027-01-03T09:15:00.250+08:00"), Qt::ISODate);
        heartbeat.tell(StationHeartbeat::State::Testing, since);
        ASSERT_TRUE(watch.waitFor([&] { return watch.sent.contains(StationHeartbeat::State::Testing); }))
            << watch.faults.join(u'\n').toStdString();
        EXPECT_EQ(db.scalar(QStringLiteral(
                                "SELECT state || ' ' || (extract(epoch FROM since) * 1000)::bigint || ' '"
                                " || utc_offset_s FROM station_heartbeats WHERE station = 'st-1'"))
                      .toString(),
                  QStringLiteral("testing %1 28800").arg(since.toMSecsSinceEpoch()));
        // Alive while nothing changes: each beat is heard anew, the state keeps its start.
        const QVariant firstHeard =
            db.scalar(QStringLiteral("SELECT last_heard FROM station_heartbeats WHERE station = 'st-1'"));
        const qsizetype beats = watch.sent.size();
        ASSERT_TRUE(watch.waitFor([&] { return watch.sent.size() >= beats + 2; }));
        EXPECT_GT(
            db.scalar(QStringLiteral("SELECT last_heard FROM station_heartbeats WHERE station = 'st-1'"))
                .toDateTime(),
            firstHeard.toDateTime());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT state FROM station_heartbeats WHERE station = 'st-1'")),
                  QStringLiteral("testing"));
        // The run ends just before the program does: its end still reaches the server.
        heartbeat.tell(StationHeartbeat::State::Idle, since.addSecs(60));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT state FROM station_heartbeats WHERE station = 'st-1'")),
              QStringLiteral("idle"));

    // As the station's own role: another station's row can be neither written nor seen,
    // and the server, not the station, says when it was heard.
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    const QString refused[] = {
        QStringLiteral("INSERT INTO station_heartbeats (station, state, since, utc_offset_s)"
                       " VALUES ('st-3', 'idle', now(), 0)"),
        QStringLiteral(
            "INSERT INTO station_heartbeats (station, state, since, utc_offset_s)"
            " VALUES ('st-2', 'testing', now(), 0) ON CONFLICT (station) DO UPDATE SET state = 'testing'"),
        QStringLiteral("UPDATE station_heartbeats SET station = 'st-2x' WHERE station = 'st-1'"),
        QStringLiteral("DELETE FROM station_heartbeats"),
        QStringLiteral("TRUNCATE station_heartbeats"),
    };
    for (const QString& sql : refused) {
        const StoreStatus error = station->exec(sql, QStringLiteral("change the heartbeats on"));
        ASSERT_TRUE(error) << sql.toStdString();
        EXPECT_EQ(error->kind, StoreError::Kind::Refused)
            << sql.toStdString() << error->message.toStdString();
    }
    // Row-level security hides the other row: the update finds nothing to change.
    EXPECT_FALSE(station->exec(
        QStringLiteral("UPDATE station_heartbeats SET state = 'testing' WHERE station = 'st-2'")));
    EXPECT_FALSE(station->exec(QStringLiteral("UPDATE station_heartbeats SET last_heard = '2000-01-01'")));
    QSqlQuery seen = station->query();
    ASSERT_TRUE(seen.exec(QStringLiteral("SELECT string_agg(station, ',') FROM station_heartbeats")) &&
                seen.next());
    EXPECT_EQ(seen.value(0).toString(), QStringLiteral("st-1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT string_agg(station || ' ' || state, ',' ORDER BY station)"
                                       " FROM station_heartbeats"))
                  .toString(),
              QStringLiteral("st-1 idle,st-2 idle"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT bool_and(last_heard > now() - interval '1 minute')"
                                         " FROM station_heartbeats"))
                    .toBool());
}

// The runner's and the window's recording tells its heartbeat of each run; a server that
// accepts the connection and never answers holds up neither the run nor its records, and
// leaving waits only for the attempt under way (the heartbeat's time limit).
TEST(StationHeartbeat, ARunNeverWaitsForAServerThatDoesNotAnswer)
{
    SilentServer silent;
    samples::Folder folder;
    RecordSettings settings;
    settings.station = QStringLiteral("st-1");
    settings.operatorName = QStringLiteral("op");
    settings.databasePath = folder.database();
    settings.server = QStringLiteral("postgresql://st-1@127.0.0.1:%1/kv3").arg(silent.port);
    settings.heartbeatInterval = 50ms;
    QElapsedTimer clock;
    clock.start();
    {
        StationRecording recording(settings, RunMode::Production, true);
        recording.open();
        ASSERT_TRUE(recording.heartbeat());
        std::atomic<bool> answered = false;
        QObject::connect(
            recording.heartbeat(), &StationHeartbeat::fault, recording.heartbeat(), [&] { answered = true; },
            Qt::DirectConnection);
        for (const TestRun& run : stationRuns(QStringLiteral("st-1"), 3)) {
            TestRun header = run;
            header.steps.clear();
            header.outcome.reset();
            recording.sink().beginRun(header);
            for (int i = 0; i < run.steps.size(); ++i)
                recording.sink().addStep(run.id, i, run.steps[i]);
            recording.sink().finishRun(run.id, *run.outcome, run.reason, run.durationMs);
        }
        EXPECT_FALSE(recording.writer()->waitUntilWritten());
        EXPECT_FALSE(answered) << "the runs waited for the server";
    }
    // Connecting is given 2 s.
    EXPECT_LT(clock.elapsed(), 4000);
}

// Nothing listens: each beat fails at once, and the log says so once, not at every beat.
TEST(StationHeartbeat, AServerAwayIsLoggedOnce)
{
    QStringList messages;
    g_messages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    {
        StationHeartbeat heartbeat(
            parseLineAddress(QStringLiteral("postgresql://st-1@127.0.0.1:1/kv3")).value(), every(20ms));
        BeatWatch watch(heartbeat);
        EXPECT_TRUE(watch.waitFor([&] { return watch.faults.size() >= 4; }));
    }
    qInstallMessageHandler(previous);
    g_messages = nullptr;
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("the station's heartbeat tries again every 0.02 s")))
        << messages.first().toStdString();
}

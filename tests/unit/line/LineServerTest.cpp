// SPDX-License-Identifier: GPL-3.0-or-later
// The line's server against a real PostgreSQL: its set-up, who may do what there, runs
// sent from a station's outbox, TLS, and each way a connection fails.
#include "LineFixture.h"
#include "line/Outbox.h"
#include "line/RunSender.h"
#include "line/ServerRecords.h"
#include "line/ServerSchema.h"
#include "records/RecordQueries.h"
#include "records/RecordWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>

using namespace kv3;
using namespace line;

TEST(LineServer, SetUpMakesTheSchemaOnceAndRefusesANewerOne)
{
    LineDatabase db;
    // The fixture's constructor has already set this database up at the latest version, so this is
    // a second set-up and must find nothing to do.
    const auto again = setUpServer(db.admin());
    ASSERT_TRUE(again.ok()) << again.error().message.toStdString();
    EXPECT_EQ(again.value(), QStringLiteral("up to date at version %1").arg(kLatestServerSchemaVersion));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT version FROM schema_version")).toInt(),
              kLatestServerSchemaVersion);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_name = 'runs'"
                                 " AND column_name IN ('id', 'serial', 'station')"))
            .toInt(),
        3);
    // The station added before the second set-up is still there, and once.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM stations WHERE name = 'st-1'")).toInt(), 1);

    // A server of the version before test profiles is brought up to date.
    LineDatabase first({QStringLiteral("st-1")}, 1);
    // None of these columns may exist anywhere at version 1; otherwise the count after the upgrade
    // would prove nothing.
    EXPECT_EQ(first
                  .scalar(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE"
                                         " column_name IN ('profile', 'limit_value', 'verdict')"))
                  .toInt(),
              0);
    const auto brought = setUpServer(first.admin());
    ASSERT_TRUE(brought.ok()) << brought.error().message.toStdString();
    EXPECT_EQ(brought.value(),
              QStringLiteral("brought from version 1 to %1").arg(kLatestServerSchemaVersion));
    // Here table and column are matched as pairs, so a view that shows a column of the same name
    // does not add to the 3.
    EXPECT_EQ(first
                  .scalar(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE"
                                         " (table_name, column_name) IN (('runs', 'profile'),"
                                         " ('measurements', 'limit_value'), ('measurements', 'verdict'))"))
                  .toInt(),
              3);

    // A server of a later version is imitated by raising the stored number by one. setUpServer()
    // has to refuse on that number alone and, as the last check shows, leave it as it was.
    ASSERT_FALSE(db.admin().exec(
        QStringLiteral("UPDATE schema_version SET version = %1").arg(kLatestServerSchemaVersion + 1),
        QStringLiteral("test")));
    const auto newer = setUpServer(db.admin());
    ASSERT_FALSE(newer.ok());
    EXPECT_EQ(newer.error().kind, StoreError::Kind::NewerSchema);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT version FROM schema_version")).toInt(),
              kLatestServerSchemaVersion + 1);
}

TEST(LineServer, RunsGoFromTheOutboxOnceWithAllTheyHold)
{
    LineDatabase db;
    LocalStation local;
    QList<TestRun> runs = stationRuns(QStringLiteral("st-1"), 3);
    // The quote and the semicolon would end the statement if the serial were pasted into SQL. It
    // has to arrive as plain text, which the comparison of serials below confirms.
    runs[0].serial = QStringLiteral("'); DROP TABLE runs;-- \"<&>\" 王 🙂");
    // PostgreSQL's text type cannot store U+0000. The reading is expected on the server with
    // U+FFFD in its place, not cut short at "a" and not a reason to refuse the batch.
    runs[1].steps[0].measurements[0].value = QStringLiteral("a\u0000b");
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    TestRun unfinished = stationRuns(QStringLiteral("st-1"), 1, QStringLiteral("U")).first();
    // A run that has begun but has no outcome is not part of the backlog, so the count below stays
    // at 3 with four runs in the file.
    unfinished.outcome.reset();
    ASSERT_TRUE(samples::noFault(local.store->beginRun(unfinished)));
    EXPECT_EQ(backlogSize(*local.store).value(), 3);

    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    // With at most 2 runs a batch, three finished runs go as 2 and then 1. The 0 at the end shows
    // that the unfinished run is not sent either.
    for (int expected : {2, 1, 0}) {
        const auto sent = forwardBatch(*local.store, *station, 2);
        ASSERT_TRUE(sent.ok()) << sent.error().message.toStdString();
        EXPECT_EQ(sent.value(), expected);
    }
    EXPECT_EQ(backlogSize(*local.store).value(), 0);

    // A lambda rather than a value, because the same counts are taken again after the runs are
    // sent a second time.
    auto counts = [&] {
        return QStringList{db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toString(),
                           db.scalar(QStringLiteral("SELECT count(*) FROM steps")).toString(),
                           db.scalar(QStringLiteral("SELECT count(*) FROM measurements")).toString()};
    };
    int measurements = 0;
    for (const TestRun& run : runs) {
        for (const TestStep& step : run.steps)
            measurements += step.measurements.size();
    }
    // 12 steps are 3 runs of 4 steps each; the measurements are summed from the samples above.
    EXPECT_EQ(counts(),
              (QStringList{QStringLiteral("3"), QStringLiteral("12"), QString::number(measurements)}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT serial FROM runs WHERE id = '%1'")
                            .arg(runs[0].id.toString(QUuid::WithoutBraces)))
                  .toString(),
              runs[0].serial);
    // The start is compared in milliseconds since the epoch, so the session's time zone plays no
    // part. 28800 s is the station's offset of 8 hours, kept in a column of its own.
    EXPECT_EQ(db.scalar(QStringLiteral(
                            "SELECT (extract(epoch FROM start_time) * 1000)::bigint || ' ' || utc_offset_s"
                            " || ' ' || outcome || ' ' || station FROM runs WHERE id = '%1'")
                            .arg(runs[2].id.toString(QUuid::WithoutBraces)))
                  .toString(),
              QStringLiteral("%1 28800 fail st-1").arg(runs[2].start.toMSecsSinceEpoch()));
    EXPECT_EQ(
        db.scalar(QStringLiteral(
                      "SELECT value FROM measurements WHERE run_id = '%1' AND step = 0 AND position = 0")
                      .arg(runs[1].id.toString(QUuid::WithoutBraces)))
            .toString(),
        QStringLiteral("a\uFFFDb"));

    // The server committed, the acknowledgement was lost: the next attempt sends the
    // runs again, and the server keeps one of each.
    ASSERT_FALSE(local.store->connection().exec(QStringLiteral("UPDATE runs SET sent = 0")));
    // Clearing the sent marks puts all three back in the outbox. The batch reports 3 again
    // although the server holds them already, because a run the server has counts as delivered.
    // Otherwise the outbox would never empty after a lost acknowledgement.
    EXPECT_EQ(forwardBatch(*local.store, *station, 10).value(), 3);
    // Steps and measurements must not double either, so all three counts are compared and not just
    // the runs.
    EXPECT_EQ(counts(),
              (QStringList{QStringLiteral("3"), QStringLiteral("12"), QString::number(measurements)}));
}

// The yield offered to other programs counts what the records window counts: a unit's
// first production run that tested it. Demo runs have their view apart; a run of a
// station that was not ready tested nothing.
TEST(LineServer, FirstPassYieldCountsProductionRunsAndDemoRunsApart)
{
    LineDatabase db;
    LocalStation local;
    QList<TestRun> runs = stationRuns(QStringLiteral("st-1"), 6); // S000002 and S000005 fail
    // The runs count from 0, so S000000, S000001 and S000002 become demo runs and S000003 to
    // S000005 stay production.
    for (const int demo : {0, 1, 2})
        runs[demo].mode = RunMode::Demo;
    // S000003 first found the station not ready, then passed.
    TestRun notReady = runs[3];
    // The copy needs an id of its own: with the old one the server would take it for a run it
    // already has and drop it.
    notReady.id = QUuid::createUuid();
    // 30 s before the passing run, so that this is the unit's earliest. Were it counted, S000003
    // would have failed its first pass and the view would give "4 2".
    notReady.start = runs[3].start.addSecs(-30);
    notReady.outcome = Outcome::NotReady;
    runs.append(notReady);
    // S000001 was tried in demo first, then passed in production.
    TestRun production = runs[1];
    production.id = QUuid::createUuid();
    production.mode = RunMode::Production;
    // Ten minutes after the demo run. The unit counts in both views, since a demo run does not use
    // up its first production run.
    production.start = runs[1].start.addSecs(600);
    runs.append(production);
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    // The 6 sample runs and the 2 copies.
    ASSERT_EQ(forwardBatch(*local.store, *station, 100).value(), 8);

    // The view has a row for each day and station; the sums make one figure of them, whatever the
    // number of rows.
    auto yield = [&](const char* view) {
        return db
            .scalar(QStringLiteral("SELECT sum(units) || ' ' || sum(passed_first_time) FROM %1")
                        .arg(QLatin1String(view)))
            .toString();
    };
    EXPECT_EQ(yield("first_pass_yield"), QStringLiteral("4 3")); // S1, S3, S4 pass; S5 fails
    // S000000 and S000001 pass and S000002 fails: 3 units, 2 of them passed the first time.
    EXPECT_EQ(yield("demo_first_pass_yield"), QStringLiteral("3 2"));
    db.addViewer(QStringLiteral("supervisor"));
    auto viewer = connectOrFail(db.stationUri(QStringLiteral("supervisor")));
    ASSERT_TRUE(viewer);
    // The sums above were read as the administrator. This query shows that a login in the viewers'
    // group may read the demo view too.
    QSqlQuery read = viewer->query();
    EXPECT_TRUE(read.exec(QStringLiteral("SELECT * FROM demo_first_pass_yield")))
        << read.lastError().text().toStdString();
    // The records window on the server counts alike.
    auto records = ServerRecords::open(db.stationUri(QStringLiteral("supervisor")));
    ASSERT_TRUE(records.ok()) << records.error().message.toStdString();
    const auto days = records.value()->firstPassYield({});
    ASSERT_TRUE(days.ok()) << days.error().message.toStdString();
    // All production runs fall on one day at the station, so the 4 units and 3 passes appear in a
    // single entry.
    ASSERT_EQ(days->size(), 1);
    EXPECT_EQ(days->first().units, 4);
    EXPECT_EQ(days->first().passedFirstTime, 3);
}

// A window's yield counts the units whose first counted run falls in it: a retest in
// the window of a unit first tested before it is no first run, nor is a unit first
// tested after it; the station's day decides, not UTC's. The server and the station's
// file agree on every window.
TEST(LineServer, AWindowsYieldCountsOnlyTheUnitsFirstTestedInIt)
{
    LineDatabase db;
    LocalStation local;
    // Builds one run of st-1 from a serial and the station's wall clock time; production unless
    // told otherwise.
    const auto run = [](const char* serial, const char* wall, Outcome outcome,
                        RunMode mode = RunMode::Production) {
        TestRun run =
            samples::autoRun(QString::fromLatin1(serial), samples::at(QString::fromLatin1(wall)), outcome);
        run.station = QStringLiteral("st-1");
        run.mode = mode;
        return run;
    };
    const QList<TestRun> runs{
        run("A", "2027-01-01T09:00:00", Outcome::Fail),
        run("A", "2027-01-02T09:00:00", Outcome::Pass),
        run("B", "2027-01-02T10:00:00", Outcome::Pass),
        run("B", "2027-01-02T11:00:00", Outcome::Fail),
        run("C", "2027-01-01T10:00:00", Outcome::NotReady),
        run("C", "2027-01-02T12:00:00", Outcome::Fail),
        run("D", "2027-01-01T11:00:00", Outcome::Pass, RunMode::Demo),
        run("D", "2027-01-03T09:00:00", Outcome::Pass),
        // The 2nd at the station, still the 1st in UTC.
        run("E", "2027-01-02T00:30:00", Outcome::Pass),
        run("F", "2027-01-01T12:00:00", Outcome::Aborted),
        run("F", "2027-01-03T10:00:00", Outcome::Pass),
    };
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    ASSERT_EQ(forwardBatch(*local.store, *station, 100).value(), runs.size());
    auto server = ServerRecords::open(db.adminUri());
    ASSERT_TRUE(server.ok()) << server.error().message.toStdString();

    const QDate first(2027, 1, 1), second(2027, 1, 2), third(2027, 1, 3);
    // The 1st has only A, which failed: C was not ready, D was a demo and F was aborted. The 2nd
    // has B, whose later failure does not count, C, which failed, and E: 3 units, 2 passed. The
    // 3rd has D and F, both passed. A's pass on the 2nd is a retest and is counted nowhere.
    const DayYield one{first, 1, 0}, two{second, 3, 2}, three{third, 2, 2};
    // An end that is not set leaves the window open on that side. The last window begins after
    // every run and must give an empty list, not a day with zero units.
    const struct
    {
        std::optional<QDate> since, until;
        QList<DayYield> days;
    } windows[] = {
        {{}, {}, {one, two, three}}, {first, first, {one}},       {second, second, {two}},
        {third, third, {three}},     {first, second, {one, two}}, {second, {}, {two, three}},
        {{}, first, {one}},          {QDate(2027, 1, 4), {}, {}},
    };
    for (const auto& window : windows) {
        RunFilter filter;
        filter.since = window.since;
        filter.until = window.until;
        const QString name = QStringLiteral("%1 to %2")
                                 .arg(window.since ? window.since->toString() : "-",
                                      window.until ? window.until->toString() : "-");
        EXPECT_EQ(server.value()->firstPassYield(filter).value(), window.days) << name.toStdString();
        EXPECT_EQ(local.store->firstPassYield(filter).value(), window.days) << name.toStdString();
        int units = 0;
        for (const DayYield& day : window.days)
            units += day.units;
        // The sum of a window's days has to match the figure by station. There is one station
        // here, and none in the list when the window holds no units, hence the 0 for an empty
        // list.
        const auto stations = server.value()->yieldPerStation(filter);
        EXPECT_EQ(stations->isEmpty() ? 0 : stations->first().units, units) << name.toStdString();
    }
    // The view goes by the station's day as well. E started on the 2nd at 00:30 at +08:00, which
    // is 16:30 on the 1st in UTC; grouped by UTC, this day would have 2 units instead of 3.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT units || ' ' || passed_first_time FROM first_pass_yield"
                                       " WHERE day = '2027-01-02'"))
                  .toString(),
              QStringLiteral("3 2"));
}

// A walk over the server's runs (an export from the records window) reads a page at a
// time: runs that started in the same second across a page's end are each read once,
// and runs a station sends meanwhile are not among them.
TEST(LineServer, AWalkReadsEachRunOnceAsTheyStoodWhenItBegan)
{
    LineDatabase db;
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    // 700 of the 1200 runs get the same start. A walk that found its next page by the start alone
    // would skip or repeat runs where a page ends among them.
    QList<TestRun> runs = stationRuns(QStringLiteral("st-1"), 1200);
    for (int i = 0; i < 700; ++i)
        runs[i].start = runs[0].start;
    // Sent directly to the server, without a station's file and its outbox.
    ASSERT_TRUE(samples::noFault(sendRuns(*station, runs)));

    auto server = ServerRecords::open(db.addViewer(QStringLiteral("kv3-walk-viewer")));
    ASSERT_TRUE(server.ok()) << server.error().message.toStdString();
    QSet<QUuid> seen;
    int visits = 0;
    ASSERT_TRUE(
        samples::noFault(server.value()->forEachRun({}, RunOrder::OldestFirst, [&](const TestRun& run) {
            // On the first visit, with the walk under way, the station's own connection commits
            // three more runs. They must not show up in this walk.
            if (visits++ == 0) {
                EXPECT_TRUE(samples::noFault(
                    sendRuns(*station, stationRuns(QStringLiteral("st-1"), 3, QStringLiteral("late-")))));
            }
            seen.insert(run.id);
            // True asks for the next run.
            return true;
        })));
    EXPECT_EQ(visits, runs.size());
    // The two counts work together: a run read twice makes the visits exceed the ids seen, and a
    // run left out leaves the ids short of 1200.
    EXPECT_EQ(seen.size(), runs.size());
    // A query made after the walk does find the three late runs, so they had really arrived and
    // were kept out of the walk alone.
    EXPECT_EQ(server.value()->findRuns({}).value().size(), runs.size() + 3);
}

// What the server holds of a run is what the station's file holds, field by field:
// texts a device or a hand could put in a record (quotes, backslashes, control
// characters, characters outside the BMP, text that looks like JSON) and readings of
// every size, with the test profile, the limits and the verdicts.
TEST(LineServer, TheServerHoldsEachRunAsTheStationsFileDoes)
{
    LineDatabase db;
    LocalStation local;
    QList<TestRun> runs = stationRuns(QStringLiteral("st-1"), 2);
    // Between them these hold quotes and backslashes, text that looks like JSON, control
    // characters, characters that take two UTF-16 units, a null string, a lone backslash, and the
    // word NULL, which must not turn into a missing value.
    const QString hostile[] = {QStringLiteral("\"\\\"\\u0041 {\"a\":[1]} ]},"),
                               QStringLiteral("\001\t\n\r\037\177 end"),
                               QStringLiteral("王工 🙂\u2028\U0001F600"),
                               QString(),
                               QStringLiteral("\\"),
                               QStringLiteral("NULL")};
    // This and the step below are references into runs, so the changes made through them are what
    // writeRuns() stores.
    TestRun& run = runs[0];
    run.operatorName = hostile[2];
    run.reason = hostile[1];
    run.profile = hostile[0];
    run.version = hostile[4];
    TestStep& step = run.steps[0];
    step.reason = hostile[0];
    // A tiny value and the largest finite double test the range, and 0.1 has no exact binary form,
    // so digits lost on the way would show. The last one has no number at all, which must stay
    // different from 0.
    const std::optional<double> numbers[] = {-0.5, 1e-300, 1.7976931348623157e308, 0.1, -1710082986, {}};
    step.measurements.clear();
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        Measurement measurement;
        measurement.name = QStringLiteral("reading_%1").arg(i);
        // Value, unit and limit take the texts shifted by 0, 1 and 2 places. With six readings and
        // six texts, each text passes through each of the three fields; reading 3, for example,
        // gets the null string, the lone backslash and "NULL".
        measurement.value = hostile[i % std::size(hostile)];
        measurement.number = numbers[i];
        measurement.unit = hostile[(i + 1) % std::size(hostile)];
        measurement.limit = hostile[(i + 2) % std::size(hostile)];
        measurement.verdict = i % 2 ? LimitVerdict::Fail : LimitVerdict::Pass;
        step.measurements.append(measurement);
    }
    // A run without any steps has to come back too, and not vanish because there is nothing to
    // join it with.
    runs[1].steps.clear();
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    // What is expected is read back from the station's file and not taken from runs, since the
    // test compares the server with the file. It is read before the batch is sent, while the runs
    // are still unsent.
    const auto kept = unsentRuns(*local.store, 10, QStringLiteral("st-1"));
    ASSERT_TRUE(kept.ok()) << kept.error().message.toStdString();

    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    const auto sent = forwardBatch(*local.store, *station, 10);
    ASSERT_TRUE(sent.ok()) << sent.error().message.toStdString();
    ASSERT_EQ(sent.value(), 2);

    auto server = ServerRecords::open(db.addViewer(QStringLiteral("kv3-test-viewer")));
    ASSERT_TRUE(server.ok()) << server.error().message.toStdString();
    for (const TestRun& expected : kept.value()) {
        const auto held = server.value()->loadRun(expected.id);
        ASSERT_TRUE(held.ok()) << held.error().message.toStdString();
        // A run that the server does not have is an empty value and not an error, so ok() alone
        // does not show that it was found.
        ASSERT_TRUE(held.value().has_value());
        const TestRun& got = *held.value();
        EXPECT_EQ(got.steps.size(), expected.steps.size());
        // Bounded by the shorter list, so that a missing step is reported by the size check above
        // and does not become an access past the end.
        for (int s = 0; s < std::min(got.steps.size(), expected.steps.size()); ++s) {
            SCOPED_TRACE(s);
            // Measurements, step and run are compared from the inside out, so that a failure
            // points to the smallest part that differs.
            EXPECT_EQ(got.steps[s].measurements, expected.steps[s].measurements);
            EXPECT_EQ(got.steps[s], expected.steps[s]);
        }
        EXPECT_EQ(got, expected);
    }
}

// A batch is one transaction: the server refusing its last table's rows leaves none of
// the batch's runs or steps there, and the runs stay in the outbox.
TEST(LineServer, ABatchTheServerRefusesInPartLeavesNothingThere)
{
    LineDatabase db;
    LocalStation local;
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(stationRuns(QStringLiteral("st-1"), 3))));
    const QString doing = QStringLiteral("refuse measurements");
    // The trigger function raises an error for any row it is called for. ASSERT_FALSE on exec()
    // means that the statement itself went through.
    ASSERT_FALSE(
        db.admin().exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                       "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"),
                        doing));
    // Measurements are the last rows of a batch, so by the time this trigger refuses, the runs and
    // steps have already been inserted in the same transaction.
    ASSERT_FALSE(db.admin().exec(
        QStringLiteral(
            "CREATE TRIGGER refused BEFORE INSERT ON measurements FOR EACH ROW EXECUTE FUNCTION refuse()"),
        doing));
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    EXPECT_FALSE(forwardBatch(*local.store, *station, 10).ok());
    // The rows inserted before the refusal are rolled back with it.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM steps")).toInt(), 0);
    // The runs may be marked as sent only after the server's commit, so all three still wait here.
    EXPECT_EQ(backlogSize(*local.store).value(), 3);
}

TEST(LineServer, AStationMayOnlyInsertItsOwnRunsAndViewersOnlyRead)
{
    LineDatabase db({QStringLiteral("st-1"), QStringLiteral("st-2")});
    LocalStation other;
    const QList<TestRun> theirs = stationRuns(QStringLiteral("st-2"), 2);
    ASSERT_TRUE(samples::noFault(other.store->writeRuns(theirs)));
    // st-2 sends its own runs under its own login. The attempts of st-1 below then have real rows
    // of another station to aim at.
    auto second = connectOrFail(db.stationUri(QStringLiteral("st-2")));
    ASSERT_TRUE(second);
    ASSERT_EQ(forwardBatch(*other.store, *second, 10).value(), 2);

    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    const QString theirRun = theirs[0].id.toString(QUuid::WithoutBraces);
    // Id and start together name a run on the server. With the true values, milliseconds included,
    // the inserts below are aimed at a run that exists.
    const QString theirStart = theirs[0].start.toString(Qt::ISODateWithMs);
    const QString statements[] = {
        QStringLiteral("UPDATE runs SET outcome = 'pass'"),
        QStringLiteral("DELETE FROM runs"),
        QStringLiteral("DELETE FROM measurements"),
        QStringLiteral("UPDATE steps SET reason = ''"),
        QStringLiteral("TRUNCATE runs"),
        QStringLiteral("SELECT count(*) FROM runs"),
        QStringLiteral("DROP TABLE runs CASCADE"),
        QStringLiteral("CREATE TEMP TABLE scratch (a integer)"),
        QStringLiteral("INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time,"
                       " utc_offset_s, duration_ms, outcome) VALUES (gen_random_uuid(), 'S1', 'x', 'st-2',"
                       " '0.1', 'production', 'auto', now(), 0, 1, 'pass')"),
        QStringLiteral(
            "INSERT INTO steps (run_id, run_start, position, name, start_time, duration_ms, outcome)"
            " VALUES ('%1', '%2', 9, 'rfid', now(), 1, 'pass')")
            .arg(theirRun, theirStart),
        QStringLiteral("INSERT INTO measurements (run_id, run_start, step, position, name, value)"
                       " VALUES ('%1', '%2', 0, 99, 'x', 'y')")
            .arg(theirRun, theirStart),
        // Months are made for runs, never dropped or emptied by a station.
        QStringLiteral("DROP TABLE runs_default"),
        QStringLiteral(
            "INSERT INTO runs_default (id, serial, operator, station, version, mode, test, start_time,"
            " utc_offset_s, duration_ms, outcome) VALUES (gen_random_uuid(), 'S1', 'x', 'st-1',"
            " '0.1', 'production', 'auto', now(), 0, 1, 'pass')"),
    };
    for (const QString& sql : statements) {
        const StoreStatus refused = station->exec(sql, QStringLiteral("change the records on"));
        ASSERT_TRUE(refused) << sql.toStdString();
        // The kind matters: a mistyped statement or a lost connection would fail as well, without
        // showing anything about the station's rights.
        EXPECT_EQ(refused->kind, StoreError::Kind::Refused) << refused->message.toStdString();
    }
    // Counted as the administrator, since the station may not read. Both runs of st-2 and their 2
    // x 4 steps are as they were.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM steps")).toInt(), 8);
    // Another station's run tells nothing of its station.
    QSqlQuery whose = station->query();
    ASSERT_TRUE(whose.exec(QStringLiteral("SELECT run_station('%1', '%2')").arg(theirRun, theirStart)) &&
                whose.next());
    // Null, where the name of the owning station would tell st-1 something about a run that is not
    // its own.
    EXPECT_TRUE(whose.value(0).isNull()) << whose.value(0).toString().toStdString();

    // The station's own sender, with runs recorded under another station's name: it
    // holds them back rather than have the whole batch refused.
    const StoreResult<int> sent =
        forwardBatch(*other.store, *station,
                     (other.store->connection().exec(QStringLiteral("UPDATE runs SET sent = 0")), 10));
    // The third argument above uses the comma operator: the UPDATE first marks both runs as unsent
    // again, then the expression yields 10 as the batch's limit. Arguments are evaluated before
    // the call, so forwardBatch() does find two waiting runs.
    ASSERT_TRUE(sent.ok()) << sent.error().message.toStdString();
    // Holding the runs back is no error: the batch succeeds with nothing sent, and both stay in
    // the backlog.
    EXPECT_EQ(sent.value(), 0);
    EXPECT_EQ(backlogSize(*other.store).value(), 2);

    // A viewer reads everything and changes nothing.
    db.admin().exec(
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kv3-test-viewer')"
                       " THEN CREATE ROLE \"kv3-test-viewer\" IN ROLE kv3_viewers; END IF; END $$"),
        QStringLiteral("make a viewer"));
    // From here to RESET ROLE the administrator's connection has just the viewer's rights, so the
    // calls of db.scalar() in between are tests of what a viewer may read. The role needs no login
    // or password for this.
    ASSERT_FALSE(
        db.admin().exec(QStringLiteral("SET ROLE \"kv3-test-viewer\""), QStringLiteral("become a viewer")));
    // 2 runs joined with their 4 steps each give 8 rows.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM runs JOIN steps ON steps.run_id = runs.id")).toInt(),
        8);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT sum(units) FROM first_pass_yield")).toInt(), 2);
    // Here a fault is what is wanted, so EXPECT_TRUE means that the statement was refused.
    EXPECT_TRUE(db.admin().exec(QStringLiteral("DELETE FROM runs"), QStringLiteral("delete")));
    EXPECT_TRUE(db.admin().exec(QStringLiteral("INSERT INTO stations (name) VALUES ('x')"),
                                QStringLiteral("insert")));
    db.admin().exec(QStringLiteral("RESET ROLE"), QStringLiteral("reset"));
}

TEST(LineServer, TlsWithTheServersAuthorityChecked)
{
    LineDatabase db;
    const QString ca = testServer().ca;
    // verify-full compares the host in the URI with the names in the certificate, so both the name
    // and the address have to be covered by it.
    for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}) {
        QString uri =
            db.stationUri(QStringLiteral("st-1"), QStringLiteral("sslmode=verify-full&sslrootcert=") + ca);
        uri.replace(testServer().host, host);
        auto station = connectOrFail(uri);
        ASSERT_TRUE(station) << host.toStdString();
        QSqlQuery query = station->query();
        // Asks the server about this very session, to show that the connection is encrypted and
        // not merely accepted.
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")) &&
                    query.next());
        EXPECT_TRUE(query.value(0).toBool());
        // Ends the result before the batch uses the same connection.
        query.finish();
        LocalStation local;
        // The host serves as the prefix of the serials, which keeps the runs of the two rounds
        // apart.
        ASSERT_TRUE(samples::noFault(local.store->writeRuns(stationRuns(QStringLiteral("st-1"), 2, host))));
        EXPECT_EQ(forwardBatch(*local.store, *station, 10).value(), 2);
    }

    // An authority that did not sign the server's certificate: the server's own certificate.
    const StoreError wrong = connectFault(
        db.stationUri(QStringLiteral("st-1"), QStringLiteral("sslmode=verify-full&sslrootcert=") +
                                                  testServer().dir + QStringLiteral("/no-such-ca.crt")));
    EXPECT_TRUE(wrong.message.contains(QStringLiteral("the secure connection failed")))
        << wrong.message.toStdString();
}

TEST(LineServer, EachConnectionFaultGetsAClearMessageWithinTheTimeLimit)
{
    LineDatabase db;
    // The 2 s chosen here come back in the message expected when the server never answers.
    const LineConnection::Options quick{std::chrono::seconds(2), std::chrono::milliseconds(2000)};
    const QString good = db.passwordFile();
    const QString uri = db.stationUri(QStringLiteral("st-1"));
    const QByteArray secret = db.password(QStringLiteral("st-1")).toUtf8();
    SilentServer silent;
    ASSERT_NE(silent.port, 0);
    QString silentUri = uri;
    // The port is replaced together with its colon and slash, so that the same digits elsewhere in
    // the URI stay as they are.
    silentUri.replace(QStringLiteral(":%1/").arg(testServer().port), QStringLiteral(":%1/").arg(silent.port));
    QString closedUri = uri;
    closedUri.replace(QStringLiteral(":%1/").arg(testServer().port), QStringLiteral(":1/"));

    // Writes a password file for one case and returns its path. The permissions come last, as they
    // are what one of the cases is about.
    auto writeFile = [&](const char* name, const QByteArray& text, QFile::Permissions permissions) {
        const QString path = db.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        file.setPermissions(permissions);
        return path;
    };
    const QFile::Permissions mine = QFile::ReadOwner | QFile::WriteOwner;
    struct Case
    {
        const char* what;
        QString target;
        QString passwordFile;
        QString expected;
    };
    // The wrong password contains the right one ("wrong-" and the secret), so a message that
    // quoted the file's password would be caught by the last check of the loop in this case too.
    const Case cases[] = {
        {"wrong password", uri, writeFile("wrong", "*:*:*:st-1:wrong-" + secret + "\n", mine),
         QStringLiteral("it refused the password of role \"st-1\"")},
        {"no password file", uri, db.filePath(QStringLiteral("missing")),
         QStringLiteral("it asks for the password of role \"st-1\", and there is no password file")},
        {"no line for the login", uri, writeFile("no-line", "*:*:*:st-9:" + secret + "\n", mine),
         QStringLiteral("has no line for")},
        {"readable by others", uri,
         writeFile("exposed", "*:*:*:st-1:" + secret + "\n", mine | QFile::ReadOther),
         QStringLiteral("the group or others may read it")},
        {"never answers", silentUri, good, QStringLiteral("it did not answer within 2 s")},
        {"nothing listens", closedUri, good, QStringLiteral("no server answers there")},
    };
    for (const Case& c : cases) {
        // libpq looks up PGPASSFILE when it connects, so setting it before each attempt is enough
        // to change the file.
        qputenv("PGPASSFILE", QFile::encodeName(c.passwordFile));
        QElapsedTimer clock;
        clock.start();
        const StoreError fault = connectFault(c.target, quick);
        // The limit of 2 s and 10 s of slack for a busy machine: 12 s in all, still far from a
        // wait without end.
        EXPECT_LT(clock.elapsed(), 2000 + 10000) << c.what;
        EXPECT_TRUE(fault.message.contains(c.expected)) << c.what << ": " << fault.message.toStdString();
        EXPECT_FALSE(fault.message.contains(QString::fromUtf8(secret))) << c.what;
    }
    // Put back whatever the last case used, so that the order of the cases does not matter.
    qputenv("PGPASSFILE", QFile::encodeName(good));
}

TEST(LineServer, TestingGoesOnWhileTheServerNeverAnswers)
{
    LineDatabase db;
    SilentServer silent;
    QString uri = db.stationUri(QStringLiteral("st-1"));
    uri.replace(QStringLiteral(":%1/").arg(testServer().port), QStringLiteral(":%1/").arg(silent.port));
    LocalStation local;
    // The test gives up its own hold on the file; the sender and the writer open it by its path.
    local.store.reset();

    RunSender::Options options;
    options.connection.connectTimeout = std::chrono::seconds(2);
    options.firstRetry = std::chrono::milliseconds(100);
    RunSender sender(local.path(), parseLineAddress(uri).value(), options);
    SenderWatch watch(sender);

    // While the sender waits on the silent server, every record is written.
    std::atomic<bool> gaveUp = false;
    // A direct connection runs the lambda in the thread that emits the signal, at that moment,
    // hence the atomic. A queued one would wait for this thread's event loop, which does not run
    // while the records are written, and gaveUp would still be false when it is checked.
    QObject::connect(
        &sender, &RunSender::fault, &sender, [&] { gaveUp = true; }, Qt::DirectConnection);
    RecordWriter writer(local.path());
    const QList<TestRun> runs = stationRuns(QStringLiteral("st-1"), 5);
    for (const TestRun& run : runs) {
        // The records are written as a station does it during a test: first a run without steps
        // and outcome, then each step, then the outcome.
        TestRun header = run;
        header.steps.clear();
        header.outcome.reset();
        writer.beginRun(header);
        for (int i = 0; i < run.steps.size(); ++i)
            writer.addStep(run.id, i, run.steps[i]);
        writer.finishRun(run.id, *run.outcome, run.reason, run.durationMs);
    }
    // Waits for the writer's queue to empty and gives a fault if a record could not be written.
    EXPECT_FALSE(writer.waitUntilWritten());
    // The sender's first fault comes after its 2 s limit. If it had come already, writing would
    // have taken as long as the server's silence.
    EXPECT_FALSE(gaveUp) << "the records waited for the server";

    // Only now does the test wait for the sender: it must have counted all 5 runs and reported the
    // silent server, within 30 s.
    ASSERT_TRUE(watch.waitFor([&] { return watch.backlog == 5 && !watch.faults.isEmpty(); }, 30000));
    EXPECT_TRUE(watch.faults.first().contains(QStringLiteral("did not answer within 2 s")))
        << watch.faults.first().toStdString();
}

// A server that refuses every connection: each attempt fails at once, so the times
// between the faults are the sender's pauses, which double up to the longest.
TEST(LineServer, ThePauseBetweenAttemptsDoubles)
{
    LocalStation local;
    local.store.reset();
    RunSender::Options options;
    options.firstRetry = std::chrono::milliseconds(40);
    // Far above the longest pause reached here, 640 ms, so that the limit does not cut the
    // doubling short.
    options.longestRetry = std::chrono::seconds(10);
    // Port 1 on this machine: nothing listens there.
    RunSender sender(local.path(),
                     parseLineAddress(QStringLiteral("postgresql://st-1@127.0.0.1:1/kv3")).value(), options);
    SenderWatch watch(sender);
    QElapsedTimer clock;
    clock.start();
    // Five pauses after the first fault: 40 + 80 + 160 + 320 + 640 ms doubling, 200 ms
    // had they stayed at the first.
    ASSERT_TRUE(watch.waitFor([&] { return watch.faults.size() >= 6; }, 20000));
    // The doubling pauses add up to 1240 ms. The bound is lower because the clock starts only
    // after the sender was made, when part of the first pause may be over; pauses of a constant 40
    // ms would still miss it by far.
    EXPECT_GE(clock.elapsed(), 1000);
}

namespace {
// Qt takes a plain function as its message handler, which cannot capture anything, so the list to
// fill is reached through this pointer. While it is null, messages are dropped.
QStringList* g_qtMessages = nullptr;
void keepQtMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (g_qtMessages)
        g_qtMessages->append(message);
}
} // namespace

// The server ends the station's connection between two batches: the next batch fails
// once, in the tool's words, with none of Qt's warnings beside it.
TEST(LineServer, AConnectionTheServerEndedIsSaidOnceInTheToolsWords)
{
    LineDatabase db;
    LocalStation local;
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(stationRuns(QStringLiteral("st-1"), 2))));
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    // Ends the station's session from the server's side. The station's connection object is not
    // told and learns of it from its next statement.
    ASSERT_TRUE(db.scalar(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                         " WHERE usename = 'st-1'"))
                    .toBool());
    QStringList messages;
    // Set before the handler is installed, so that no message is lost in between.
    g_qtMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(keepQtMessage);
    const auto sent = forwardBatch(*local.store, *station, 10);
    // A second batch on the same dead connection must fail in clear words as well, not just the
    // one that discovers the loss.
    const auto again = forwardBatch(*local.store, *station, 10);
    // The handler is restored before the assertions. A failed ASSERT leaves the test at once, and
    // the pointer would then outlive the list it points to.
    qInstallMessageHandler(previous);
    g_qtMessages = nullptr;
    ASSERT_FALSE(sent.ok());
    EXPECT_TRUE(sent.error().message.contains(QStringLiteral("the connection was lost")))
        << sent.error().message.toStdString();
    EXPECT_FALSE(sent.error().message.contains(QStringLiteral("unknown fault")));
    ASSERT_FALSE(again.ok());
    EXPECT_FALSE(again.error().message.contains(QStringLiteral("unknown fault")))
        << again.error().message.toStdString();
    // Whatever Qt logged during the two batches would be in this list; the error returned is the
    // one report of the loss.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(backlogSize(*local.store).value(), 2);

    // Ended in the middle of a batch, by a trigger of the server's on the last table.
    ASSERT_FALSE(db.admin().exec(
        QStringLiteral("CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS"
                       " $$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$"),
        QStringLiteral("cut")));
    // The trigger fires once for the statement that inserts measurements, when the runs and steps
    // of the batch are already in the open transaction.
    ASSERT_FALSE(db.admin().exec(
        QStringLiteral(
            "CREATE TRIGGER cut BEFORE INSERT ON measurements FOR EACH STATEMENT EXECUTE FUNCTION cut()"),
        QStringLiteral("cut")));
    // A new connection, as the first one has been ended.
    auto cut = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(cut);
    g_qtMessages = &messages;
    qInstallMessageHandler(keepQtMessage);
    const auto midway = forwardBatch(*local.store, *cut, 10);
    // The broken connection is closed while messages are still being kept, so a warning on closing
    // it would count too.
    cut.reset();
    qInstallMessageHandler(previous);
    g_qtMessages = nullptr;
    ASSERT_FALSE(midway.ok());
    EXPECT_TRUE(midway.error().message.contains(QStringLiteral("the connection was lost")))
        << midway.error().message.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // The session ended before its commit, so the server undid the runs it had taken, and the
    // station keeps both for a later attempt.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 0);
    EXPECT_EQ(backlogSize(*local.store).value(), 2);
}

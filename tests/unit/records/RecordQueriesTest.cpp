// SPDX-License-Identifier: GPL-3.0-or-later
// What the history, the exports and the records window ask for, against one database of
// runs on two stations, in two time zones, around midnight.
#include "records/RecordQueries.h"

#include "RecordSamples.h"

#include <gtest/gtest.h>

using namespace kv3;
using samples::at;

namespace {

class RecordQueries : public ::testing::Test
{
protected:
    // Newest first means by the instant: C, late in the evening in New York, is the
    // newest of all.
    void SetUp() override
    {
        store = samples::open(folder.database());
        ASSERT_TRUE(store);
        // Day 1 (15 Dec): A fails, then passes on a retest; B passes; C is tested in
        // New York late in the evening (already the 16th in UTC).
        // Day 2 (16 Dec): D fails; A passes again; a run without a serial; E unfinished.
        add(samples::autoRun("A", at("2026-12-15T09:00:00"), Outcome::Fail));
        add(samples::autoRun("A", at("2026-12-15T11:00:00")));
        add(samples::singleRun("B", "rfid", at("2026-12-15T12:00:00"), Outcome::Pass));
        add(samples::singleRun("C", "ibutton", at("2026-12-15T22:30:00", -5 * 3600), Outcome::Fail));
        add(samples::autoRun("D", at("2026-12-16T00:30:00"), Outcome::Fail));
        add(samples::autoRun("A", at("2026-12-16T08:00:00")));
        add(samples::singleRun("", "rfid", at("2026-12-16T09:00:00"), Outcome::Fail));
        // Its card step failed before the station went down: the run never ended.
        TestRun unfinished = samples::singleRun("E", "card", at("2026-12-16T10:00:00"), Outcome::Fail);
        unfinished.outcome.reset();
        add(unfinished);
        ASSERT_TRUE(samples::noFault(store->writeRuns(runs)));
    }

    // The runs here are production runs (demo runs are counted apart: see below).
    void add(TestRun run)
    {
        run.mode = RunMode::Production;
        runs.append(run);
    }

    QStringList serialsOf(const RunFilter& filter, RunOrder order = RunOrder::NewestFirst)
    {
        const auto found = store->findRuns(filter, order);
        EXPECT_TRUE(found.ok()) << found.error().message.toStdString();
        QStringList serials;
        for (const TestRun& run : found.value())
            serials += run.serial + u'@' + run.start.toString(QStringLiteral("dd.HH"));
        return serials;
    }

    samples::Folder folder;
    std::unique_ptr<RecordStore> store;
    QList<TestRun> runs;
};

} // namespace

TEST_F(RecordQueries, HistoryOfOneUnitIsNewestFirst)
{
    RunFilter unit;
    unit.serial = QStringLiteral("A");
    EXPECT_EQ(serialsOf(unit), QStringList({"A@16.08", "A@15.11", "A@15.09"}));
    unit.limit = 1;
    EXPECT_EQ(serialsOf(unit), QStringList({"A@16.08"}));
    EXPECT_EQ(serialsOf(unit, RunOrder::OldestFirst), QStringList({"A@15.09"}));
    // Serials are matched whole and as given.
    unit = {};
    unit.serial = QStringLiteral("a");
    EXPECT_TRUE(serialsOf(unit).isEmpty());

    // Runs that started in the same millisecond (a retest at once, two stations' clocks
    // alike): the one recorded last is the newer, for a unit and over all runs.
    const QDateTime same = at(QStringLiteral("2026-12-17T08:00:00.123"));
    TestRun first = samples::singleRun(QStringLiteral("T"), QStringLiteral("rfid"), same, Outcome::Fail);
    first.operatorName = QStringLiteral("first");
    TestRun second = samples::singleRun(QStringLiteral("T"), QStringLiteral("rfid"), same, Outcome::Pass);
    second.operatorName = QStringLiteral("second");
    ASSERT_TRUE(samples::noFault(store->writeRuns({first, second})));
    RunFilter retested;
    retested.serial = QStringLiteral("T");
    for (const RunFilter& filter : {retested, RunFilter{}}) {
        for (const auto& [order, expected] :
             {std::pair{RunOrder::NewestFirst, QStringList{"second", "first"}},
              std::pair{RunOrder::OldestFirst, QStringList{"first", "second"}}}) {
            const auto found = store->findRuns(filter, order);
            ASSERT_TRUE(found.ok());
            QStringList operators;
            for (const TestRun& run : found.value()) {
                if (run.serial == QStringLiteral("T"))
                    operators += run.operatorName;
            }
            EXPECT_EQ(operators, expected)
                << (order == RunOrder::NewestFirst ? "newest first" : "oldest first");
        }
    }
}

TEST_F(RecordQueries, FiltersMatchEveryFieldAndTheStationsOwnCalendar)
{
    struct Case
    {
        const char* name;
        RunFilter filter;
        QStringList expected; // newest first
    };
    auto filter = [](auto change) {
        RunFilter f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"station",
         filter([](RunFilter& f) { f.station = "bench-2"; }),
         {"C@15.22", "E@16.10", "@16.09", "B@15.12"}},
        {"outcome",
         filter([](RunFilter& f) { f.outcome = "fail"; }),
         {"C@15.22", "@16.09", "D@16.00", "A@15.09"}},
        {"unfinished", filter([](RunFilter& f) { f.outcome = "unfinished"; }), {"E@16.10"}},
        {"test", filter([](RunFilter& f) { f.test = "rfid"; }), {"@16.09", "B@15.12"}},
        // C started at 03:30 UTC on the 16th, but on the 15th at its station.
        {"one day",
         filter([](RunFilter& f) { f.since = f.until = QDate(2026, 12, 15); }),
         {"C@15.22", "B@15.12", "A@15.11", "A@15.09"}},
        {"since",
         filter([](RunFilter& f) { f.since = QDate(2026, 12, 16); }),
         {"E@16.10", "@16.09", "A@16.08", "D@16.00"}},
        {"until", filter([](RunFilter& f) { f.until = QDate(2026, 12, 14); }), {}},
        {"all at once",
         filter([](RunFilter& f) {
             f.serial = "A";
             f.station = "bench-1";
             f.outcome = "pass";
             f.since = QDate(2026, 12, 15);
             f.until = QDate(2026, 12, 15);
         }),
         {"A@15.11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serialsOf(c.filter), c.expected);
    }
}

TEST_F(RecordQueries, EveryRunComesWithItsStepsInOrder)
{
    QList<TestRun> visited;
    ASSERT_TRUE(samples::noFault(store->forEachRun({}, RunOrder::OldestFirst, [&](const TestRun& run) {
        visited.append(run);
        return true;
    })));
    QList<TestRun> expected = runs;
    std::sort(expected.begin(), expected.end(),
              [](const TestRun& a, const TestRun& b) { return a.start < b.start; });
    EXPECT_EQ(visited, expected);

    int seen = 0;
    ASSERT_TRUE(samples::noFault(
        store->forEachRun({}, RunOrder::NewestFirst, [&](const TestRun&) { return ++seen < 3; })));
    EXPECT_EQ(seen, 3);
}

// A walk reads a page of runs at a time: runs that started in the same millisecond
// across a page's end are each read once, in the order of writing, up to the limit;
// and a run written meanwhile by another program is not among them.
TEST(RecordWalk, PagesSplitRunsOfOneInstantAndHoldOneMoment)
{
    samples::Folder folder;
    auto store = samples::open(folder.database());
    ASSERT_TRUE(store);
    QList<TestRun> written;
    for (int i = 0; i < 1200; ++i)
        written += samples::singleRun(QString::number(i), "rfid",
                                      at("2026-12-15T09:00:00").addSecs(i < 700 ? 0 : i), Outcome::Pass);
    ASSERT_TRUE(samples::noFault(store->writeRuns(written)));

    const auto serials = [&](RunOrder order, int limit) {
        RunFilter filter;
        filter.limit = limit;
        QStringList seen;
        EXPECT_TRUE(samples::noFault(store->forEachRun(filter, order, [&](const TestRun& run) {
            seen += run.serial;
            return true;
        })));
        return seen;
    };
    QStringList inOrder;
    for (const TestRun& run : written)
        inOrder += run.serial;
    EXPECT_EQ(serials(RunOrder::OldestFirst, 0), inOrder);
    EXPECT_EQ(serials(RunOrder::OldestFirst, 650), inOrder.mid(0, 650));
    QStringList newestFirst = inOrder;
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(serials(RunOrder::NewestFirst, 0), newestFirst);

    auto other = samples::open(folder.database());
    ASSERT_TRUE(other);
    int seen = 0;
    ASSERT_TRUE(samples::noFault(store->forEachRun({}, RunOrder::OldestFirst, [&](const TestRun&) {
        if (seen++ == 0) {
            EXPECT_TRUE(samples::noFault(other->writeRuns(
                {samples::singleRun("late", "rfid", at("2026-12-16T09:00:00"), Outcome::Pass)})));
        }
        return true;
    })));
    EXPECT_EQ(seen, written.size());
    EXPECT_EQ(store->findRuns({}).value().size(), written.size() + 1);
}

TEST_F(RecordQueries, FirstPassYieldCountsEachUnitsFirstRunOnItsDay)
{
    // 15th: A failed first (its retest does not count), B passed, C failed; 16th: D
    // failed. A's run on the 16th is no first run; the run without a serial and the
    // unfinished one are no unit's first finished run. B found the station not ready
    // first (another runner held the folder): that run never tested it.
    TestRun notReady = samples::singleRun("B", "rfid", at("2026-12-15T11:30:00"), Outcome::NotReady);
    notReady.mode = RunMode::Production;
    ASSERT_TRUE(samples::noFault(store->writeRuns({notReady})));
    const auto days = store->firstPassYield({});
    ASSERT_TRUE(days.ok());
    EXPECT_EQ(days.value(), QList<DayYield>({{QDate(2026, 12, 15), 3, 1}, {QDate(2026, 12, 16), 1, 0}}));

    RunFilter bench1;
    bench1.station = QStringLiteral("bench-1");
    bench1.since = QDate(2026, 12, 16);
    EXPECT_EQ(store->firstPassYield(bench1).value(), QList<DayYield>({{QDate(2026, 12, 16), 1, 0}}));
}

TEST_F(RecordQueries, FailingStepsMostFrequentFirst)
{
    // Two failed card steps (A's first run and D's), one ibutton and one rfid step; not
    // E's, whose run is unfinished and so never reaches the line's server, whose
    // Pareto must count the same.
    const auto steps = store->failingMeasurements({});
    ASSERT_TRUE(steps.ok()) << steps.error().message.toStdString();
    EXPECT_EQ(steps.value(),
              QList<MeasurementFailures>({{"card", "", 2}, {"ibutton", "", 1}, {"rfid", "", 1}}));

    EXPECT_EQ(store->stations().value(), QStringList({"bench-1", "bench-2"}));
}

// Demo runs (the simulated terminal) show in the lists, by the mode filter too, but the
// yield and the Pareto chart leave them out unless demo runs are asked for.
TEST(RecordQueriesByMode, DemoRunsAreListedButCountedOnlyWhenAskedFor)
{
    samples::Folder folder;
    const auto store = samples::open(folder.database());
    ASSERT_TRUE(store);
    TestRun production = samples::autoRun("P", at("2026-12-15T09:00:00"));
    TestRun demo = samples::autoRun("D", at("2026-12-15T10:00:00"), Outcome::Fail);
    demo.mode = RunMode::Demo;
    TestRun demoToo = samples::singleRun("E", "rfid", at("2026-12-15T11:00:00"), Outcome::Fail);
    ASSERT_EQ(demoToo.mode, RunMode::Demo);
    ASSERT_TRUE(samples::noFault(store->writeRuns({production, demo, demoToo})));

    const auto serials = [&](const RunFilter& filter) {
        QStringList found;
        const auto runs = store->findRuns(filter, RunOrder::OldestFirst);
        for (const TestRun& run : runs.value())
            found += run.serial;
        return found;
    };
    RunFilter demos;
    demos.mode = modeName(RunMode::Demo);
    RunFilter productions;
    productions.mode = modeName(RunMode::Production);
    EXPECT_EQ(serials({}), QStringList({"P", "D", "E"}));
    EXPECT_EQ(serials(demos), QStringList({"D", "E"}));
    EXPECT_EQ(serials(productions), QStringList({"P"}));

    const QDate day(2026, 12, 15);
    for (const RunFilter& filter : {RunFilter{}, productions}) {
        EXPECT_EQ(store->firstPassYield(filter).value(), QList<DayYield>({{day, 1, 1}}));
        EXPECT_EQ(store->yieldPerStation(filter).value(), QList<StationYield>({{"bench-1", 1, 1}}));
        EXPECT_EQ(store->failingMeasurements(filter).value(), QList<MeasurementFailures>());
    }
    EXPECT_EQ(store->firstPassYield(demos).value(), QList<DayYield>({{day, 2, 0}}));
    EXPECT_EQ(store->failingMeasurements(demos).value(),
              QList<MeasurementFailures>({{"card", "", 1}, {"rfid", "", 1}}));
}

// What the records make of limits: the failing steps split by the reading that failed,
// the yield per profile, and the reply times per reader and day (demo runs left out).
TEST(LimitQueries, FailuresByMeasurementYieldPerProfileAndReplyTimes)
{
    samples::Folder folder;
    auto store = samples::open(folder.database());
    ASSERT_TRUE(store);
    ASSERT_TRUE(samples::noFault(store->writeRuns(samples::limitRuns())));

    EXPECT_EQ(store->failingMeasurements({}).value(),
              QList<MeasurementFailures>({{"rfid", "reply_ms", 2}, {"card", "", 1}, {"card", "track2", 1}}));
    EXPECT_EQ(store->yieldPerProfile({}).value(),
              QList<ProfileYield>({{"", 1, 1}, {"bench card A", 4, 1}, {"bench card B", 1, 0}}));

    const auto times = store->replyTimes({});
    ASSERT_TRUE(times.ok()) << times.error().message.toStdString();
    // 14 Dec's RFID: 12.5, 12.5, 100, 742; 15 Dec's: 200, 400.
    const QList<ReplyTimes> expected{
        {"card", QDate(2026, 12, 14), 1, 80, 80},
        {"rfid", QDate(2026, 12, 14), 4, 56.25, 100 + 0.85 * 642},
        {"rfid", QDate(2026, 12, 15), 2, 300, 390},
    };
    ASSERT_EQ(times->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(times.value()[i].reader, expected[i].reader);
        EXPECT_EQ(times.value()[i].day, expected[i].day);
        EXPECT_EQ(times.value()[i].replies, expected[i].replies);
        EXPECT_DOUBLE_EQ(times.value()[i].medianMs, expected[i].medianMs);
        EXPECT_DOUBLE_EQ(times.value()[i].p95Ms, expected[i].p95Ms);
    }

    // The filter's dates and mode hold for all three: the demo run alone.
    RunFilter demo;
    demo.mode = modeName(RunMode::Demo);
    EXPECT_EQ(store->failingMeasurements(demo).value(),
              QList<MeasurementFailures>({{"rfid", "reply_ms", 1}}));
    EXPECT_EQ(store->yieldPerProfile(demo).value(), QList<ProfileYield>({{"bench card A", 1, 0}}));
    RunFilter day;
    day.since = day.until = QDate(2026, 12, 15);
    EXPECT_EQ(store->replyTimes(day)->size(), 1);
    EXPECT_EQ(store->failingMeasurements(day).value(), QList<MeasurementFailures>({{"rfid", "reply_ms", 1}}));
}

// Each reader's day of replies, in any order, interpolated between the two nearest
// values as PostgreSQL's percentile_cont does.
TEST(LimitQueries, PercentilesInterpolateAsPercentileCont)
{
    const struct
    {
        QList<double> values;
        double median;
        double p95;
    } cases[]{
        {{7}, 7, 7},
        {{1, 2}, 1.5, 1.95},
        {{3, 1, 2}, 2, 2.9},
        {{10, 20}, 15, 19.5},
        {{400, 0, 300, 100, 200}, 200, 380},
        {{9, 5, 6, 6}, 6, 8.55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.size());
        samples::Folder folder;
        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        QList<TestRun> runs;
        for (qsizetype i = 0; i < c.values.size(); ++i)
            runs += samples::rfidReplyAfter(QString::number(i), at("2026-12-15T09:00:00").addSecs(i),
                                            c.values[i]);
        ASSERT_TRUE(samples::noFault(store->writeRuns(runs)));
        const auto times = store->replyTimes({});
        ASSERT_TRUE(times.ok()) << times.error().message.toStdString();
        ASSERT_EQ(times->size(), 1);
        EXPECT_EQ(times->front().replies, c.values.size());
        EXPECT_DOUBLE_EQ(times->front().medianMs, c.median);
        EXPECT_DOUBLE_EQ(times->front().p95Ms, c.p95);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The control chart of a station's RFID reply time over runs recorded in a real file:
// a reader that slows down run by run is signalled before its profile limit fails a
// run, the baseline kept with the station stays as it was chosen, and kv3-test stats
// --json is read back by Python's json with its exit status following the open signals
// of both charts.
#include "records/ProcessControl.h"

#include "RecordSamples.h"

#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

using namespace kv3;
using samples::at;

namespace {

const QString kStation = QStringLiteral("bench-2");
constexpr double kProfileLimitMs = 300;

ChartedReading rfidReply()
{
    for (const ChartedReading& reading : chartedReadings()) {
        if (reading.step == step::kRfid)
            return reading;
    }
    ADD_FAILURE() << "the catalog charts no RFID reply time";
    return {};
}

// The drifting reader's runs written; the index of the first that fails its limit.
qsizetype writeDrift(const QString& database, const QString& station)
{
    auto store = samples::open(database);
    const QList<TestRun> runs = samples::driftingReader(station);
    EXPECT_TRUE(samples::noFault(store->writeRuns(runs)));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (runs[i].outcome != Outcome::Pass)
            return i;
    }
    return -1;
}

// Runs of a reader that stays as it is.
void writeSteady(const QString& database, const QString& station, int runs)
{
    auto store = samples::open(database);
    QList<TestRun> steady;
    for (int i = 0; i < runs; ++i) {
        TestRun run = samples::rfidReplyAfter(QStringLiteral("V%1").arg(i),
                                              at(QStringLiteral("2027-01-02T08:00:00")).addSecs(60 * i),
                                              100 + (i % 3 - 1) * 4);
        run.station = station;
        steady.append(run);
    }
    EXPECT_TRUE(samples::noFault(store->writeRuns(steady)));
}

struct Settings
{
    Settings() : settings(dir.filePath(QStringLiteral("station.ini")), QSettings::IniFormat) {}
    QTemporaryDir dir;
    QSettings settings;
};

} // namespace

TEST(ProcessControl, ADriftIsSignalledBeforeTheProfileLimitFailsARun)
{
    samples::Folder folder;
    const qsizetype firstFailing = writeDrift(folder.database(), kStation);
    auto store = samples::open(folder.database(), RecordStore::Access::Read);
    RunFilter series;
    series.station = kStation;
    const auto baseline = computeBaseline(*store, series, rfidReply(), BaselineChoice{});
    ASSERT_TRUE(baseline && baseline.value());
    EXPECT_EQ(baseline.value()->limits.runs, kDefaultBaselineRuns);
    EXPECT_NEAR(baseline.value()->limits.centre, 100, 0.2);

    const auto points = store->readingSeries(series, step::kRfid, reading::kReply, QStringLiteral("ms"));
    ASSERT_TRUE(points);
    const ReadingChart chart = chartOf(kStation, rfidReply(), *baseline.value(), points.value(),
                                       spc::RuleSet::all(), kProfileLimitMs);
    ASSERT_FALSE(chart.signals_.isEmpty());
    const ChartSignal& earliest = *std::min_element(
        chart.signals_.begin(), chart.signals_.end(),
        [](const ChartSignal& a, const ChartSignal& b) { return a.signal.last < b.signal.last; });
    EXPECT_LT(earliest.signal.last, firstFailing);
    // It names the runs it rests on, the slowing reader's first.
    EXPECT_EQ(earliest.runs.first().serial, QStringLiteral("U%1").arg(earliest.signal.first));
    EXPECT_EQ(earliest.runs.size(), earliest.signal.last - earliest.signal.first + 1);
    EXPECT_GT(chart.openSignals(), 0);
    // Enough runs for a Cpk, over all of them.
    EXPECT_TRUE(chart.capability.cpk);
    EXPECT_EQ(chart.capability.runs, points.value().size());
}

TEST(ProcessControl, AKeptBaselineIsNotRecomputedFromLaterRuns)
{
    Settings station;
    const KeptBaseline chosen{BaselineChoice{}, {100, 4, 30}};
    keepBaseline(station.settings, QStringLiteral("line 1/bench"), rfidReply(), chosen);
    const auto kept = keptBaseline(station.settings, QStringLiteral("line 1/bench"), rfidReply());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->limits, chosen.limits);
    EXPECT_EQ(kept->choice.text(), QStringLiteral("first:30"));
    EXPECT_FALSE(keptBaseline(station.settings, QStringLiteral("line 1"), rfidReply()));

    struct Case
    {
        const char* text;
        const char* kept; // as text() keeps it; nullptr: refused
    };
    const Case choices[] = {
        {"first:50", "first:50"},
        {"dates:2026-12-01..2026-12-31", "dates:2026-12-01..2026-12-31"},
        {"last-30-days", "dates:2026-12-04..2027-01-02"},
        {"first:1", nullptr},
        {"dates:2026-12-31..2026-12-01", nullptr},
        {"last-week", nullptr},
    };
    for (const Case& c : choices) {
        SCOPED_TRACE(c.text);
        const auto choice = BaselineChoice::fromText(QString::fromLatin1(c.text), QDate(2027, 1, 3));
        ASSERT_EQ(bool(choice), c.kept != nullptr);
        if (choice) {
            EXPECT_EQ(choice->text(), QString::fromLatin1(c.kept));
        }
    }
}

TEST(ProcessControl, RulesAreSwitchedInTheStationSettings)
{
    Settings station;
    EXPECT_EQ(ruleSetting(station.settings), spc::RuleSet::all());
    station.settings.setValue(QStringLiteral("control/rules"),
                              QStringList{QStringLiteral("beyond-limits"), QStringLiteral("six-trending")});
    EXPECT_EQ(ruleSetting(station.settings),
              spc::RuleSet().with(spc::RunRule::BeyondLimits).with(spc::RunRule::SixTrending));
}

TEST(StatsCommand, JsonIsReadBackByPythonAndTheExitStatusFollowsOpenSignals)
{
    if (QStringLiteral(KV3_PYTHON3).isEmpty())
        GTEST_SKIP() << "Wine cannot start Debian's Python, the JSON's reader here";
    samples::Folder folder;
    writeDrift(folder.database(), kStation);
    writeSteady(folder.database(), QStringLiteral("bench-3"), 40);
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("HOME"), config.path());

    auto stats = [&](const QStringList& extra) {
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(KV3_TEST_TOOL),
                   QStringList{QStringLiteral("stats"), QStringLiteral("--db"), folder.database()} + extra);
        EXPECT_TRUE(tool.waitForFinished(60000));
        QProcess python;
        python.start(QStringLiteral(KV3_PYTHON3),
                     {QStringLiteral("-c"),
                      QStringLiteral(
                          "import json, sys\n"
                          "state = json.load(sys.stdin)\n"
                          "chart = state['charts'][0]\n"
                          "signal = next(s for s in chart['signals'] if s['open'])\n"
                          "print(state['open_signals'], chart['station'], chart['reader'], chart['reading'],"
                          " chart['baseline']['choice'], chart['baseline']['kept'],"
                          " signal['runs'][-1]['serial'], len(signal['runs'][-1]['id']))\n")});
        python.write(tool.readAllStandardOutput());
        python.closeWriteChannel();
        EXPECT_TRUE(python.waitForFinished(60000));
        return std::pair{tool.exitCode(), QString::fromUtf8(python.readAllStandardOutput()).trimmed()};
    };
    const auto [status, read] = stats({QStringLiteral("--station"), kStation, QStringLiteral("--json")});
    EXPECT_EQ(status, 1);
    const QStringList fields = read.split(u' ');
    ASSERT_EQ(fields.size(), 8) << read.toStdString();
    EXPECT_GT(fields[0].toInt(), 0);
    EXPECT_EQ(fields.mid(1, 5), (QStringList{kStation, "rfid", "reply_ms", "first:30", "True"}));
    EXPECT_EQ(fields[6], QStringLiteral("U54")); // the newest run
    EXPECT_EQ(fields[7], QStringLiteral("36"));  // a UUID as text

    // A station whose reader stays as it was: nothing open.
    const auto [quiet, _] = stats({QStringLiteral("--station"), QStringLiteral("bench-3")});
    EXPECT_EQ(quiet, 0);

    // A station whose runs fail more on the last day: its p-chart's signal alone opens.
    {
        auto store = samples::open(folder.database());
        ASSERT_TRUE(samples::noFault(store->writeRuns(samples::failingLastDay(QStringLiteral("bench-4")))));
    }
    QProcess failing;
    failing.setProcessEnvironment(env);
    failing.start(QStringLiteral(KV3_TEST_TOOL),
                  {QStringLiteral("stats"), QStringLiteral("--db"), folder.database(),
                   QStringLiteral("--station"), QStringLiteral("bench-4"), QStringLiteral("--json")});
    ASSERT_TRUE(failing.waitForFinished(60000));
    EXPECT_EQ(failing.exitCode(), 1);
    QProcess python;
    python.start(QStringLiteral(KV3_PYTHON3),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys\n"
                                 "state = json.load(sys.stdin)\n"
                                 "p = state['proportions'][0]\n"
                                 "last = p['periods'][-1]\n"
                                 "print(state['open_signals'], len(state['charts']), p['station'], p['test'],"
                                 " p['per'], len(p['periods']), round(p['centre'], 4), last['failed'],"
                                 " last['runs'], last['proportion'] > last['upper_control_limit'],"
                                 " json.dumps([{k: s[k] for k in ('open', 'period', 'unlisted_runs')}"
                                 " for s in p['signals']], sort_keys=True),"
                                 " ','.join(r['serial'] for r in p['signals'][-1]['runs']),"
                                 " {len(r['id']) for r in p['signals'][-1]['runs']})\n")});
    python.write(failing.readAllStandardOutput());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              QStringLiteral(
                  R"(1 0 bench-4 rfid day 6 0.125 10 20 True [{"open": true, "period": "2027-01-06", )"
                  R"("unlisted_runs": 0}] D5-0,D5-2,D5-4,D5-6,D5-8,D5-10,D5-12,D5-14,D5-16,D5-18 {36})"));

    QProcess misuse;
    misuse.start(QStringLiteral(KV3_TEST_TOOL),
                 {QStringLiteral("stats"), QStringLiteral("--baseline"), QStringLiteral("soon")});
    ASSERT_TRUE(misuse.waitForFinished(60000));
    EXPECT_EQ(misuse.exitCode(), 2);
    EXPECT_TRUE(misuse.readAllStandardError().contains("--baseline takes"));
}

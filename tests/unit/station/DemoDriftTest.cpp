// SPDX-License-Identifier: GPL-3.0-or-later
// The demo's wearing RFID reader, as the station runner records it: steady for the
// runs the settings say, then slower run by run, so that the control chart's signal
// opens on a run before the first run the profile's reply-time limit fails.
#include "StationProcessFixture.h"
#include "records/ProcessControl.h"
#include "records/RecordStore.h"

#include <QDir>

namespace {

constexpr int kSteadyRuns = 20;
constexpr int kRuns = 36;

class DemoDrift : public StationProcess
{
protected:
    void SetUp() override
    {
        StationProcess::SetUp();
        ASSERT_TRUE(QDir().mkpath(workDir.filePath("config/kv3-bench")));
        QFile profiles(workDir.filePath("config/kv3-bench/profiles.json"));
        ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
        // At the fixture's time scale of 0.05 the demo card answers after 15 ± 0.4 ms and
        // slows by 1 ms a run: the limit fails about fifteen runs into the drift.
        profiles.write(R"({"drift": {"rfid": {"reply_ms": 30}}})");
        profiles.close();
        QFile settings(workDir.filePath("config/kv3-bench/kv3-bench.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QStringLiteral("[station]\nprofile=drift\nprofile_file=profiles.json\n"
                                      "[demo]\nrfid_slower_ms=20\nrfid_steady_runs=%1\n")
                           .arg(kSteadyRuns)
                           .toUtf8());
        settings.close();
    }
    QString database() const { return workDir.filePath(QStringLiteral("drift.sqlite")); }
};

TEST_F(DemoDrift, TheChartSignalsBeforeTheProfileLimitFailsARun)
{
    const Finished done =
        run({"--demo", "--db", database(), "--repeat", QString::number(kRuns), QStringLiteral("rfid")});
    EXPECT_EQ(done.exitCode, 1) << done.err.toStdString();

    auto opened = kv3::RecordStore::open(database(), kv3::RecordStore::Access::Read);
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    kv3::RecordStore& store = *opened.value();
    QList<kv3::TestRun> runs;
    store.forEachRun({}, kv3::RunOrder::OldestFirst, [&](const kv3::TestRun& run) {
        runs.append(run);
        return true;
    });
    ASSERT_EQ(runs.size(), kRuns);
    const auto failing = std::find_if(runs.begin(), runs.end(),
                                      [](const kv3::TestRun& r) { return r.outcome != kv3::Outcome::Pass; });
    ASSERT_NE(failing, runs.end()) << "the drift never reached the profile's limit";
    const qsizetype firstFailing = failing - runs.begin();
    EXPECT_GT(firstFailing, kSteadyRuns);

    const kv3::ChartedReading rfid = kv3::chartedReadings().first();
    ASSERT_EQ(rfid.step, kv3::step::kRfid);
    kv3::RunFilter series;
    series.mode = kv3::modeName(kv3::RunMode::Demo);
    kv3::BaselineChoice firstRuns;
    firstRuns.runs = kSteadyRuns;
    const auto baseline = kv3::computeBaseline(store, series, rfid, firstRuns);
    ASSERT_TRUE(baseline && baseline.value());
    const auto points = store.readingSeries(series, rfid.step, rfid.reading->name, rfid.reading->unit);
    ASSERT_TRUE(points);
    ASSERT_EQ(points.value().size(), kRuns);
    const kv3::ReadingChart chart =
        kv3::chartOf({}, rfid, *baseline.value(), points.value(), kv3::spc::RuleSet::all(), 30);
    // The earliest signal on the slowing runs alone (the host's clock may add one of its
    // own among the steady runs on a busy machine).
    const auto drifting =
        std::find_if(chart.signals_.begin(), chart.signals_.end(),
                     [](const kv3::ChartSignal& s) { return s.signal.first >= kSteadyRuns; });
    ASSERT_NE(drifting, chart.signals_.end());
    EXPECT_LT(drifting->signal.last, firstFailing);
    EXPECT_EQ(drifting->runs.last().run, runs[drifting->signal.last].id);
    EXPECT_EQ(drifting->signal.direction, 1);
    EXPECT_GT(chart.openSignals(), 0);
}

} // namespace

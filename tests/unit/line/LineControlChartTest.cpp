// SPDX-License-Identifier: GPL-3.0-or-later
// The control chart of a drifting reader from the line's server, read through a
// viewer's login: the same series, limits and signals as the station's file gives for
// the same runs.
#include "LineFixture.h"
#include "line/Outbox.h"
#include "line/RecordSources.h"
#include "records/ProcessControl.h"

using namespace line;

TEST(LineControlChart, TheServerChartsAsTheStationsFileDoes)
{
    LineDatabase db({QStringLiteral("bench-1")});
    LocalStation local;
    const QList<kv3::TestRun> runs = samples::driftingReader(QStringLiteral("bench-1"));
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("bench-1")));
    ASSERT_TRUE(station);
    ASSERT_EQ(kv3::forwardBatch(*local.store, *station, 100).value(), runs.size());

    auto opened = kv3::openRecordFile(local.path());
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    auto onServer = kv3::openRecordSource(db.addViewer(QStringLiteral("kv3-control-viewer")));
    ASSERT_TRUE(onServer.ok()) << onServer.error().message.toStdString();

    const kv3::ChartedReading rfid = kv3::chartedReadings().first();
    ASSERT_EQ(rfid.step, kv3::step::kRfid);
    kv3::RunFilter series;
    series.station = QStringLiteral("bench-1");
    QList<kv3::ReadingChart> charts;
    for (kv3::RecordSource* source : {opened.value().get(), onServer.value().get()}) {
        const auto points = source->readingSeries(series, rfid.step, rfid.reading->name, rfid.reading->unit);
        ASSERT_TRUE(points.ok()) << points.error().message.toStdString();
        const auto baseline = kv3::computeBaseline(*source, series, rfid, kv3::BaselineChoice{});
        ASSERT_TRUE(baseline.ok() && baseline.value());
        charts.append(kv3::chartOf(series.station, rfid, *baseline.value(), points.value(),
                                   kv3::spc::RuleSet::all(), 300));
    }
    const kv3::ReadingChart& file = charts[0];
    const kv3::ReadingChart& server = charts[1];
    ASSERT_EQ(file.points.size(), runs.size());
    EXPECT_EQ(server.points, file.points);
    EXPECT_EQ(server.baseline.limits, file.baseline.limits);
    ASSERT_EQ(server.signals_.size(), file.signals_.size());
    EXPECT_FALSE(file.signals_.isEmpty());
    for (qsizetype i = 0; i < file.signals_.size(); ++i) {
        EXPECT_EQ(server.signals_[i].signal, file.signals_[i].signal);
        EXPECT_EQ(server.signals_[i].runs, file.signals_[i].runs);
    }
    EXPECT_EQ(server.capability.cpk, file.capability.cpk);
}

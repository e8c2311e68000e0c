// SPDX-License-Identifier: GPL-3.0-or-later
// The control charts of a drifting reader from the line's server, read through a
// viewer's login: the same series, limits and signals, and the same failing runs per
// day and hour, as the station's file gives for the same runs; and the same figures
// from the server's own function and view, for other programs.
#include "LineFixture.h"
#include "line/Outbox.h"
#include "line/RecordSources.h"
#include "records/FailureChart.h"
#include "records/ProcessControl.h"

#include <QSqlError>

using namespace line;

TEST(LineControlChart, TheServerChartsAsTheStationsFileDoes)
{
    LineDatabase db({QStringLiteral("bench-1")});
    LocalStation local;
    const QList<kv3::TestRun> runs = samples::driftingReader(QStringLiteral("bench-1"));
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    // The RFID test at the end of the station's 3rd and, 45 minutes later, at the start
    // of its 4th (a day that is still the 3rd in UTC), and runs no p-chart counts.
    QList<kv3::TestRun> others;
    auto rfidRun = [&](const char* serial, const char* wall, kv3::Outcome outcome) {
        kv3::TestRun run = samples::singleRun(QString::fromLatin1(serial), kv3::step::kRfid,
                                              samples::at(QString::fromLatin1(wall)), outcome);
        run.station = QStringLiteral("bench-1");
        run.mode = kv3::RunMode::Production;
        others.append(run);
        return &others.last();
    };
    rfidRun("P1", "2027-01-03T23:30:00", kv3::Outcome::Pass);
    rfidRun("P2", "2027-01-04T00:15:00", kv3::Outcome::Error);
    rfidRun("P3", "2027-01-04T00:20:00", kv3::Outcome::Aborted);
    rfidRun("P4", "2027-01-04T00:25:00", kv3::Outcome::NotReady);
    rfidRun("P5", "2027-01-04T00:30:00", kv3::Outcome::Fail)->mode = kv3::RunMode::Demo;
    // Demo runs whose hour past the station's midnight fails most: a p-chart signal that
    // names its failing runs (not the passed or the aborted), oldest first.
    for (int hour = 20; hour < 23; ++hour) {
        for (int i = 0; i < 5; ++i) {
            rfidRun("H", qPrintable(QStringLiteral("2027-01-03T%1:0%2:00").arg(hour).arg(i)),
                    kv3::Outcome::Pass)
                ->mode = kv3::RunMode::Demo;
        }
    }
    rfidRun("F1", "2027-01-04T00:35:00", kv3::Outcome::Fail)->mode = kv3::RunMode::Demo;
    rfidRun("F2", "2027-01-04T00:40:00", kv3::Outcome::Error)->mode = kv3::RunMode::Demo;
    rfidRun("F3", "2027-01-04T00:42:00", kv3::Outcome::Aborted)->mode = kv3::RunMode::Demo;
    rfidRun("F4", "2027-01-04T00:45:00", kv3::Outcome::Fail)->mode = kv3::RunMode::Demo;
    rfidRun("F5", "2027-01-04T00:38:00", kv3::Outcome::Pass)->mode = kv3::RunMode::Demo;
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(others)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("bench-1")));
    ASSERT_TRUE(station);
    ASSERT_EQ(kv3::forwardBatch(*local.store, *station, 100).value(), runs.size() + others.size());

    auto opened = kv3::openRecordFile(local.path());
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    const QString viewer = db.addViewer(QStringLiteral("kv3-control-viewer"));
    auto onServer = kv3::openRecordSource(viewer);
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

    const int drifted = int(std::count_if(
        runs.begin(), runs.end(), [](const kv3::TestRun& r) { return r.outcome != kv3::Outcome::Pass; }));
    ASSERT_GT(drifted, 0);
    struct Case
    {
        kv3::Period period;
        const char* mode; // none: production
        QList<kv3::PeriodFailures> expected;
        double rfidCentre;
        QStringList signalRuns; // the RFID chart's open signal's, the first 3 listed
        int unlisted;
    };
    const QDate second(2027, 1, 2), third(2027, 1, 3), fourth(2027, 1, 4);
    const Case cases[] = {
        {kv3::Period::Day,
         nullptr,
         {{"bench-1", "auto", second, -1, int(runs.size()), drifted},
          {"bench-1", "rfid", third, -1, 1, 0},
          {"bench-1", "rfid", fourth, -1, 1, 1}},
         0.5,
         {},
         0},
        {kv3::Period::Hour,
         nullptr,
         {{"bench-1", "auto", second, 8, int(runs.size()), drifted},
          {"bench-1", "rfid", third, 23, 1, 0},
          {"bench-1", "rfid", fourth, 0, 1, 1}},
         0.5,
         {},
         0},
        {kv3::Period::Hour,
         "demo",
         {{"bench-1", "rfid", third, 20, 5, 0},
          {"bench-1", "rfid", third, 21, 5, 0},
          {"bench-1", "rfid", third, 22, 5, 0},
          {"bench-1", "rfid", fourth, 0, 5, 4}},
         0.2,
         {"P5", "F1", "F2"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period == kv3::Period::Day ? "per day" : "per hour");
        SCOPED_TRACE(c.mode ? c.mode : "production");
        kv3::RunFilter counted = series;
        counted.mode = QString::fromLatin1(c.mode);
        QList<kv3::FailureChart::SignalRuns> onFile;
        for (kv3::RecordSource* source : {opened.value().get(), onServer.value().get()}) {
            SCOPED_TRACE(source->description().toStdString());
            const auto failures = source->failuresPerPeriod(counted, c.period);
            ASSERT_TRUE(failures.ok()) << failures.error().message.toStdString();
            EXPECT_EQ(failures.value(), c.expected);
            const auto charts = kv3::drawFailureCharts(*source, counted, c.period, 3);
            ASSERT_TRUE(charts.ok()) << charts.error().message.toStdString();
            ASSERT_EQ(charts.value().size(), c.mode ? 1 : 2);
            const kv3::FailureChart& rfidChart = charts.value().last();
            EXPECT_EQ(rfidChart.test, QStringLiteral("rfid"));
            EXPECT_DOUBLE_EQ(rfidChart.chart.centre, c.rfidCentre);
            ASSERT_EQ(rfidChart.signalRuns.size(), rfidChart.signalPeriods.size());
            ASSERT_EQ(rfidChart.open(), !c.signalRuns.isEmpty());
            if (rfidChart.open()) {
                const kv3::FailureChart::SignalRuns& listed = rfidChart.signalRuns.last();
                QStringList serials;
                for (const kv3::FailingRun& run : listed.runs)
                    serials.append(run.serial);
                EXPECT_EQ(serials, c.signalRuns);
                EXPECT_EQ(listed.unlisted, c.unlisted);
            }
            // The same runs, by their ids, from the server.
            if (source == opened.value().get())
                onFile = rfidChart.signalRuns;
            else
                EXPECT_EQ(rfidChart.signalRuns, onFile);
        }
    }

    // The server's function over the same baselines as the file's, and its view of the
    // p-chart per day, as a viewer reads them.
    auto reader = connectOrFail(viewer);
    ASSERT_TRUE(reader);
    const struct
    {
        const char* choice;
        const char* arguments;
    } baselines[] = {
        {"first:30", "'bench-1', 'rfid', 'reply', 'ms'"},
        {"first:12", "'bench-1', 'rfid', 'reply', 'ms', 12"},
        {"dates:2027-01-02..2027-01-02", "'bench-1', 'rfid', 'reply', 'ms', 30, '2027-01-02', '2027-01-02'"},
    };
    for (const auto& b : baselines) {
        SCOPED_TRACE(b.choice);
        const auto choice = kv3::BaselineChoice::fromText(QString::fromLatin1(b.choice), {});
        const auto onFile = kv3::computeBaseline(*opened.value(), series, rfid, *choice);
        ASSERT_TRUE(onFile.ok() && onFile.value());
        const kv3::spc::ChartLimits& limits = onFile.value()->limits;
        QSqlQuery query = reader->query();
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT * FROM individuals_chart(%1)").arg(b.arguments)))
            << query.lastError().text().toStdString();
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), limits.runs);
        const double figures[] = {limits.centre, limits.averageMovingRange, limits.lower(), limits.upper(),
                                  limits.movingRangeUpper()};
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(query.value(i + 1).toDouble(), figures[i], 1e-9) << "column " << i + 1;
    }
    QSqlQuery none = reader->query();
    ASSERT_TRUE(
        none.exec(QStringLiteral("SELECT * FROM individuals_chart('bench-9', 'rfid', 'reply', 'ms')")));
    EXPECT_FALSE(none.next());

    const auto perDay = kv3::drawFailureCharts(*opened.value(), series, kv3::Period::Day);
    ASSERT_TRUE(perDay.ok());
    QSqlQuery view = reader->query();
    ASSERT_TRUE(view.exec(QStringLiteral(
        "SELECT test, day, runs, failed, proportion, centre, lower_control_limit, upper_control_limit"
        " FROM failing_per_day WHERE station = 'bench-1' ORDER BY test, day")))
        << view.lastError().text().toStdString();
    for (const kv3::FailureChart& chart : perDay.value()) {
        for (qsizetype i = 0; i < chart.periods.size(); ++i) {
            SCOPED_TRACE(kv3::periodText(chart.periods[i]).toStdString());
            ASSERT_TRUE(view.next());
            const kv3::spc::ProportionPoint& point = chart.chart.points[i];
            EXPECT_EQ(view.value(0).toString(), chart.test);
            EXPECT_EQ(view.value(1).toDate(), chart.periods[i].day);
            EXPECT_EQ(view.value(2).toInt(), point.runs);
            EXPECT_EQ(view.value(3).toInt(), point.failed);
            EXPECT_NEAR(view.value(4).toDouble(), point.proportion, 1e-12);
            EXPECT_NEAR(view.value(5).toDouble(), chart.chart.centre, 1e-12);
            EXPECT_NEAR(view.value(6).toDouble(), point.lower, 1e-12);
            EXPECT_NEAR(view.value(7).toDouble(), point.upper, 1e-12);
        }
    }
    EXPECT_FALSE(view.next());
}

// The first points of a series, when the station's first runs hold none of the reading
// (its display tests): the runs read grow until they give the points asked, and the
// file and the server agree on them.
TEST(LineControlChart, TheFirstPointsPassRunsWithoutTheReading)
{
    LineDatabase db({QStringLiteral("bench-1")});
    LocalStation local;
    QList<kv3::TestRun> runs;
    for (int i = 0; i < 7; ++i) {
        kv3::TestRun run = samples::singleRun(QStringLiteral("D%1").arg(i), kv3::step::kDisplay,
                                              samples::at(QStringLiteral("2027-01-01T08:00:00")).addSecs(i),
                                              kv3::Outcome::Pass);
        run.station = QStringLiteral("bench-1");
        run.mode = kv3::RunMode::Production;
        runs.append(run);
    }
    const QList<kv3::TestRun> drifting = samples::driftingReader(QStringLiteral("bench-1"));
    runs += drifting;
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("bench-1")));
    ASSERT_TRUE(station);
    ASSERT_EQ(kv3::forwardBatch(*local.store, *station, 1000).value(), runs.size());
    auto opened = kv3::openRecordFile(local.path());
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    auto onServer = kv3::openRecordSource(db.addViewer(QStringLiteral("kv3-first-viewer")));
    ASSERT_TRUE(onServer.ok()) << onServer.error().message.toStdString();

    const kv3::ChartedReading rfid = kv3::chartedReadings().first();
    kv3::RunFilter series;
    series.station = QStringLiteral("bench-1");
    const auto all = opened.value()->readingSeries(series, rfid.step, rfid.reading->name, rfid.reading->unit);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value().size(), drifting.size());
    for (const int limit : {1, 5, int(drifting.size()), int(drifting.size()) + 3}) {
        SCOPED_TRACE(limit);
        series.limit = limit;
        for (kv3::RecordSource* source : {opened.value().get(), onServer.value().get()}) {
            SCOPED_TRACE(source->description().toStdString());
            const auto first =
                source->readingSeries(series, rfid.step, rfid.reading->name, rfid.reading->unit);
            ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
            EXPECT_EQ(first.value(), all.value().first(std::min<qsizetype>(limit, all.value().size())));
        }
    }
}

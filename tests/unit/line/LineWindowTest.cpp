// SPDX-License-Identifier: GPL-3.0-or-later
// The records window on the line's server, read through a viewer's login: the line's
// runs from every station, the yield per station and an export; and the bench window's
// runs on their way there, with the backlog beside the serial field.
#include "LineFixture.h"
#include "forms/DesignScale.h"
#include "forms/SerialBar.h"
#include "line/Outbox.h"
#include "recording/RunRecording.h"
#include "recordsview/RecordsWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <qcustomplot.h>

using namespace line;

TEST(LineWindow, TheLinesRunsAndYieldPerStationFromTheServer)
{
    const QStringList stations{QStringLiteral("st-a"), QStringLiteral("st-b"), QStringLiteral("st-c")};
    LineDatabase db(stations);
    // Station a: 6 units, every third failing; b: the same units retested (not first
    // runs); c: 3 units of its own and 2 failed demo runs (not counted in the yield).
    const QList<std::pair<QString, QList<kv3::TestRun>>> sent{
        {QStringLiteral("st-a"), stationRuns(QStringLiteral("st-a"), 6, QStringLiteral("A"))},
        {QStringLiteral("st-b"),
         [] {
             QList<kv3::TestRun> retests = stationRuns(QStringLiteral("st-b"), 6, QStringLiteral("A"));
             for (kv3::TestRun& run : retests)
                 run.start = run.start.addDays(1);
             return retests;
         }()},
        {QStringLiteral("st-c"),
         [] {
             QList<kv3::TestRun> runs = stationRuns(QStringLiteral("st-c"), 3, QStringLiteral("C"));
             for (kv3::TestRun demo : stationRuns(QStringLiteral("st-c"), 2, QStringLiteral("X"))) {
                 demo.mode = kv3::RunMode::Demo;
                 demo.outcome = kv3::Outcome::Fail;
                 runs.append(demo);
             }
             return runs;
         }()},
    };
    for (const auto& [station, runs] : sent) {
        LocalStation local;
        ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
        auto connection = connectOrFail(db.stationUri(station));
        ASSERT_TRUE(connection);
        ASSERT_EQ(kv3::forwardBatch(*local.store, *connection, 100).value(), runs.size());
    }

    records::RecordsWindow window(db.addViewer(QStringLiteral("kv3-test-viewer")));
    auto* problem = window.findChild<QLabel*>(QStringLiteral("problemLabel"));
    EXPECT_FALSE(problem->isVisibleTo(&window)) << problem->text().toStdString();
    EXPECT_EQ(window.findChild<QTableView*>(QStringLiteral("runsView"))->model()->rowCount(), 17);
    auto* stationCombo = window.findChild<QComboBox*>(QStringLiteral("stationCombo"));
    EXPECT_EQ(stationCombo->count(), 1 + 3);

    auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("stationPlot"));
    // A chart is read when its tab shows.
    window.findChild<QTabWidget*>(QStringLiteral("detailTabs"))->setCurrentWidget(plot->parentWidget());
    auto* bars = static_cast<QCPBars*>(plot->plottable(0));
    ASSERT_EQ(bars->data()->size(), 2); // st-b has no first runs
    EXPECT_DOUBLE_EQ(bars->data()->at(0)->value, 100.0 * 4 / 6);
    EXPECT_DOUBLE_EQ(bars->data()->at(1)->value, 100.0 * 2 / 3);

    // Demo runs only, when asked for: st-c's two, none passed.
    auto* modeCombo = window.findChild<QComboBox*>(QStringLiteral("modeCombo"));
    modeCombo->setCurrentIndex(modeCombo->findData(kv3::modeName(kv3::RunMode::Demo)));
    window.refresh();
    EXPECT_EQ(window.findChild<QTableView*>(QStringLiteral("runsView"))->model()->rowCount(), 2);
    ASSERT_EQ(bars->data()->size(), 1);
    EXPECT_DOUBLE_EQ(bars->data()->at(0)->value, 0.0);

    // One station's production runs, and the export of what is shown.
    modeCombo->setCurrentIndex(modeCombo->findData(kv3::modeName(kv3::RunMode::Production)));
    stationCombo->setCurrentIndex(stationCombo->findData(QStringLiteral("st-c")));
    window.refresh();
    EXPECT_EQ(window.findChild<QTableView*>(QStringLiteral("runsView"))->model()->rowCount(), 3);
    const QString exported = db.filePath(QStringLiteral("line.jsonl"));
    window.setSaveFileChooser([&](kv3::ExportFormat) { return exported; });
    QMetaObject::invokeMethod(window.findChild<QObject*>(QStringLiteral("exportJsonButton")), "click");
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("\"station\":\"st-c\""));
    EXPECT_TRUE(lines[0].contains("\"steps\":[{"));
}

TEST(LineWindow, TheBenchWindowsRunsReachTheServerAndItsBacklogIsShown)
{
    LineDatabase db;
    samples::Folder folder;
    kv3::RecordSetup setup;
    setup.settings.station = QStringLiteral("st-1");
    setup.settings.operatorName = QStringLiteral("王工");
    setup.settings.databasePath = folder.database();
    setup.settings.server = db.stationUri(QStringLiteral("st-1"));
    // A run of the days before the station had its name: held back, and said so.
    ASSERT_TRUE(
        samples::noFault(samples::open(folder.database())
                             ->writeRuns(stationRuns(QStringLiteral("bench-pc"), 1, QStringLiteral("H")))));
    kv3::RunRecording recording(setup, [] { return QStringLiteral("KV3-000001"); });
    SerialBar bar(kv3::DesignScale(110));
    QObject::connect(&recording, &kv3::RunRecording::backlogChanged, &bar, &SerialBar::showBacklog);

    {
        const std::unique_ptr<kv3::RunRecorder> run = recording.begin(QStringLiteral("rfid"));
        kv3::TestStep step;
        step.name = QStringLiteral("rfid");
        run->stepEnded(step);
        run->finish();
    }
    recording.waitUntilWritten();
    // The sender looks for finished runs every few seconds.
    QEventLoop loop;
    QTimer deadline;
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&recording, &kv3::RunRecording::backlogChanged, &loop, [&] {
        if (db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt() == 1)
            loop.quit();
    });
    deadline.start(60000);
    loop.exec();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT serial || ' ' || station FROM runs")).toString(),
              QStringLiteral("KV3-000001 st-1"));
    EXPECT_EQ(recording.backlog(), 1);
    EXPECT_TRUE(bar.lblBacklog->isVisibleTo(&bar));
    EXPECT_EQ(bar.lblBacklog->text(), QStringLiteral("未上传 1"));
    EXPECT_TRUE(bar.lblBacklog->toolTip().contains(QStringLiteral("其中 1 次运行记录的工位名不是本工位的")))
        << bar.lblBacklog->toolTip().toStdString();
    EXPECT_TRUE(bar.lblBacklog->toolTip().contains(QStringLiteral("kv3-test sync --reassign")));

    bar.showBacklog(12, QStringLiteral("Cannot connect to the server at line:5432: no server answers there"));
    EXPECT_TRUE(bar.lblBacklog->isVisibleTo(&bar));
    EXPECT_EQ(bar.lblBacklog->text(), QStringLiteral("未上传 12"));
    EXPECT_TRUE(bar.lblBacklog->toolTip().contains(QStringLiteral("no server answers there")));
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The records window's "过程控制" tab over a station whose RFID reader drifts: its chart
// is the one shown first, with the centre, the limits and the signals' runs marked, the
// capability, and the signals listed with their runs, in the window's language; below
// it the p-chart of the station and test whose last day failed most, per day or hour.
#include "records/ProcessControl.h"
#include "records/TestCatalog.h"
#include "recordsview/RecordsWindow.h"
#include "tests/unit/records/RecordSamples.h"
#include "translations/Translation.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace kv3;

TEST(ProcessControlTab, ShowsTheDriftingReaderWithItsSignalsAndRuns)
{
    ASSERT_TRUE(kv3::installTranslation(*QCoreApplication::instance()));
    samples::Folder folder;
    {
        auto store = samples::open(folder.database());
        QList<TestRun> runs = samples::driftingReader(QStringLiteral("bench-2"));
        for (TestRun run : samples::driftingReader(QStringLiteral("bench-1")).mid(0, 30)) {
            run.id = QUuid::createUuid();
            run.station = QStringLiteral("bench-1");
            runs.append(run);
        }
        runs += samples::failingLastDay(QStringLiteral("bench-3"));
        ASSERT_TRUE(samples::noFault(store->writeRuns(runs)));
    }
    records::RecordsWindow window(folder.database());
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("detailTabs"));
    auto* tab = window.findChild<QWidget*>(QStringLiteral("controlTab"));
    ASSERT_TRUE(tabs && tab);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(tab)), QStringLiteral("过程控制"));
    tabs->setCurrentWidget(tab);

    auto* charts = window.findChild<QComboBox*>(QStringLiteral("controlCombo"));
    ASSERT_EQ(charts->count(), 2);
    // bench-1 stays steady; bench-2, with the open signal, shows first.
    EXPECT_EQ(charts->currentText(), QStringLiteral("bench-2 · RFID"));

    auto* plot = window.findChild<QCustomPlot*>(QStringLiteral("controlPlot"));
    QStringList lines;
    for (int i = 0; i < plot->graphCount(); ++i)
        lines += plot->graph(i)->name();
    EXPECT_TRUE(lines.contains(QStringLiteral("中心线")) && lines.contains(QStringLiteral("控制限")) &&
                lines.contains(QStringLiteral("信号")))
        << lines.join(u',').toStdString();
    EXPECT_EQ(plot->graph(0)->data()->size(), 55);

    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("capabilityLabel"))->text().startsWith(u"Cpk"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("baselineLabel"))->text(),
              QStringLiteral("基准：前 30 次运行（尚未保存）"));

    auto* signalList = window.findChild<QTreeWidget*>(QStringLiteral("signalsTree"));
    ASSERT_GT(signalList->topLevelItemCount(), 0);
    QTreeWidgetItem* open = nullptr;
    for (int i = 0; i < signalList->topLevelItemCount(); ++i) {
        if (!open && signalList->topLevelItem(i)->text(0).endsWith(QStringLiteral("（未关闭）")))
            open = signalList->topLevelItem(i);
    }
    ASSERT_TRUE(open);
    // Its runs, the newest last, with serial and id.
    QTreeWidgetItem* newest = open->child(open->childCount() - 1);
    EXPECT_EQ(newest->text(1), QStringLiteral("U54"));
    EXPECT_EQ(newest->text(2).size(), 36);

    // The p-charts: bench-3's RFID test, with its 6th day's signal open, shows first.
    auto* failures = window.findChild<QComboBox*>(QStringLiteral("failureCombo"));
    auto* period = window.findChild<QComboBox*>(QStringLiteral("failurePeriodCombo"));
    auto* failurePlot = window.findChild<QCustomPlot*>(QStringLiteral("failurePlot"));
    auto* summary = window.findChild<QLabel*>(QStringLiteral("failureLabel"));
    ASSERT_TRUE(failures && period && failurePlot && summary);
    EXPECT_EQ(failures->count(), 3);
    EXPECT_EQ(failures->currentText(), QStringLiteral("bench-3 · RFID"));
    EXPECT_EQ(period->currentText(), QStringLiteral("每天失败比例"));
    EXPECT_EQ(summary->text(), QStringLiteral("p̄ 0.125（6 天），01-06 超出控制上限（未关闭）"));
    auto signalMarks = [&] {
        for (int i = 0; i < failurePlot->graphCount(); ++i) {
            if (failurePlot->graph(i)->name() == QStringLiteral("信号"))
                return failurePlot->graph(i)->data()->size();
        }
        return -1;
    };
    EXPECT_EQ(failurePlot->graph(0)->data()->size(), 6);
    EXPECT_EQ(signalMarks(), 1);
    // Its signal listed last, under the control chart's, with its failing runs.
    QTreeWidgetItem* failing = signalList->topLevelItem(signalList->topLevelItemCount() - 1);
    EXPECT_EQ(failing->text(0), QStringLiteral("01-06 失败比例超出控制上限（未关闭）"));
    EXPECT_EQ(failing->text(2), QStringLiteral("10 次运行"));
    ASSERT_EQ(failing->childCount(), 10);
    EXPECT_EQ(failing->child(0)->text(1), QStringLiteral("D5-0"));
    EXPECT_EQ(failing->child(0)->text(2).size(), 36);

    period->setCurrentIndex(1);
    EXPECT_EQ(failures->currentText(), QStringLiteral("bench-3 · RFID"));
    EXPECT_EQ(summary->text(), QStringLiteral("p̄ 0.125（6 小时），01-06 09时 超出控制上限（未关闭）"));
}

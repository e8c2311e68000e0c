// SPDX-License-Identifier: GPL-3.0-or-later
// The records window driven as an operator drives it, on the offscreen platform: a
// serial typed (or scanned) and Enter, the run's steps and the unit's history, the
// filters, both charts, the export buttons, and a database that is not there yet.
#include "recordsview/RecordsWindow.h"

#include "records/RecordedText.h"
#include "tests/unit/records/RecordSamples.h"
#include "translations/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace kv3;
using samples::at;

namespace {

class RecordsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As kv3-records starts: the window in its own language.
        ASSERT_TRUE(kv3::installTranslation(*QCoreApplication::instance()));
        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        // 14 Dec: A fails then passes, B passes. 15 Dec: C passes, D fails twice in
        // its card step, E's rfid test finds no card.
        ASSERT_TRUE(samples::noFault(store->writeRuns({
            samples::autoRun("A", at("2026-12-14T09:00:00"), Outcome::Fail),
            samples::autoRun("A", at("2026-12-14T10:00:00")),
            samples::autoRun("B", at("2026-12-14T11:00:00")),
            samples::autoRun("C", at("2026-12-15T09:00:00")),
            samples::autoRun("D", at("2026-12-15T10:00:00"), Outcome::Fail),
            samples::autoRun("D", at("2026-12-15T10:30:00"), Outcome::Fail),
            samples::singleRun("E", "rfid", at("2026-12-15T11:00:00"), Outcome::Fail),
        })));
    }

    void open(const QString& path)
    {
        window = std::make_unique<records::RecordsWindow>(path);
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <class T> T* child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A chart as the user sees it: its tab chosen (a chart is read when its tab shows).
    QCustomPlot* chart(const char* name) const
    {
        QCustomPlot* plot = child<QCustomPlot>(name);
        child<QTabWidget>("detailTabs")->setCurrentWidget(plot->parentWidget());
        return plot;
    }

    QStringList column(const char* view, int column) const
    {
        QAbstractItemModel* model = child<QTableView>(view)->model();
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts += model->index(row, column).data().toString();
        return texts;
    }

    void search(const QString& serial)
    {
        QLineEdit* edit = child<QLineEdit>("serialEdit");
        edit->clear();
        QTest::keyClicks(edit, serial);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    samples::Folder folder;
    std::unique_ptr<records::RecordsWindow> window;
};

} // namespace

TEST_F(RecordsWindowTest, ScannedSerialShowsTheUnitsRunsStepsAndHistory)
{
    open(folder.database());
    EXPECT_EQ(column("runsView", records::RunTableModel::Serial),
              QStringList({"E", "D", "D", "C", "B", "A", "A"}));

    search(QStringLiteral("D"));
    EXPECT_EQ(column("runsView", records::RunTableModel::Serial), QStringList({"D", "D"}));
    EXPECT_EQ(column("runsView", records::RunTableModel::Outcome), QStringList({"失败", "失败"}));

    // The newest run is chosen: its four steps with their measurements.
    QTreeWidget* steps = child<QTreeWidget>("stepsTree");
    ASSERT_EQ(steps->topLevelItemCount(), 4);
    // Names and reasons are recorded in English and shown in the window's language.
    EXPECT_EQ(steps->topLevelItem(0)->text(0), QStringLiteral("RFID"));
    EXPECT_EQ(steps->topLevelItem(0)->child(0)->text(0), QStringLiteral("卡数据"));
    EXPECT_EQ(steps->topLevelItem(0)->child(0)->text(1), QStringLiteral("9A123456"));
    EXPECT_EQ(steps->topLevelItem(2)->text(1), QStringLiteral("失败"));
    EXPECT_EQ(steps->topLevelItem(2)->text(0), QStringLiteral("磁条卡"));
    EXPECT_EQ(steps->topLevelItem(2)->text(5), QStringLiteral("磁轨 3 未读出"));
    EXPECT_EQ(column("runsView", records::RunTableModel::Test), QStringList({"自动测试", "自动测试"}));
    EXPECT_EQ(column("runsView", records::RunTableModel::Reason).value(0),
              QStringLiteral("磁条卡：磁轨 3 未读出"));
    EXPECT_EQ(column("historyView", records::RunTableModel::Start).size(), 2);

    // Another run of the list, by a click: its unit's history follows.
    search(QString());
    QTableView* runs = child<QTableView>("runsView");
    const QRect lastRow = runs->visualRect(runs->model()->index(6, 0));
    QTest::mouseClick(runs->viewport(), Qt::LeftButton, {}, lastRow.center());
    EXPECT_EQ(column("historyView", records::RunTableModel::Serial), QStringList({"A", "A"}));
    EXPECT_EQ(column("historyView", records::RunTableModel::Outcome), QStringList({"通过", "失败"}));
}

TEST_F(RecordsWindowTest, FiltersByOutcomeStationAndDates)
{
    open(folder.database());
    QComboBox* outcome = child<QComboBox>("outcomeCombo");
    outcome->setCurrentIndex(outcome->findText(QStringLiteral("失败")));
    QTest::mouseClick(child<QPushButton>("searchButton"), Qt::LeftButton);
    EXPECT_EQ(column("runsView", records::RunTableModel::Serial), QStringList({"E", "D", "D", "A"}));

    QComboBox* station = child<QComboBox>("stationCombo");
    EXPECT_EQ(station->count(), 3); // all, bench-1, bench-2
    station->setCurrentIndex(station->findText(QStringLiteral("bench-2")));
    QTest::mouseClick(child<QPushButton>("searchButton"), Qt::LeftButton);
    EXPECT_EQ(column("runsView", records::RunTableModel::Serial), QStringList({"E"}));

    station->setCurrentIndex(0);
    outcome->setCurrentIndex(0);
    QTest::mouseClick(child<QCheckBox>("dateCheck"), Qt::LeftButton);
    child<QDateEdit>("sinceEdit")->setDate(QDate(2026, 12, 14));
    child<QDateEdit>("untilEdit")->setDate(QDate(2026, 12, 14));
    QTest::mouseClick(child<QPushButton>("searchButton"), Qt::LeftButton);
    EXPECT_EQ(column("runsView", records::RunTableModel::Serial), QStringList({"B", "A", "A"}));
}

TEST_F(RecordsWindowTest, ChartsShowYieldPerDayAndTheFailingSteps)
{
    open(folder.database());
    // E's rfid run is a demo run: the charts leave it out. 14 Dec: A failed first, B
    // passed: 50 %. 15 Dec: C passed, D failed: 50 %.
    auto* yield = static_cast<QCPBars*>(chart("yieldPlot")->plottable(0));
    ASSERT_EQ(yield->data()->size(), 2);
    EXPECT_DOUBLE_EQ(yield->data()->at(0)->value, 50.0);
    EXPECT_DOUBLE_EQ(yield->data()->at(1)->value, 50.0);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(qint64(yield->data()->at(1)->key), Qt::UTC).date(),
              QDate(2026, 12, 15));

    // Card failed in A's first run and twice for D.
    QCustomPlot* pareto = chart("paretoPlot");
    auto* bars = static_cast<QCPBars*>(pareto->plottable(0));
    ASSERT_EQ(bars->data()->size(), 1);
    EXPECT_EQ(bars->data()->at(0)->value, 3);
    auto ticker = pareto->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    ASSERT_TRUE(ticker);
    EXPECT_EQ(ticker->ticks().value(1), QStringLiteral("磁条卡\n其他原因")); // no limit failed
    EXPECT_DOUBLE_EQ(pareto->graph(0)->data()->at(0)->value, 100.0);
    EXPECT_FALSE(chart("paretoPlot")->toPixmap(400, 300).isNull());
}

TEST_F(RecordsWindowTest, DemoRunsShowTheirModeAndAreChartedOnlyWhenChosen)
{
    open(folder.database());
    const QStringList serials = column("runsView", records::RunTableModel::Serial);
    const QStringList modes = column("runsView", records::RunTableModel::Mode);
    ASSERT_EQ(serials.size(), modes.size());
    for (qsizetype i = 0; i < serials.size(); ++i)
        EXPECT_EQ(modes[i],
                  serials[i] == QStringLiteral("E") ? QStringLiteral("演示") : QStringLiteral("生产"))
            << serials[i].toStdString();

    QComboBox* mode = child<QComboBox>("modeCombo");
    mode->setCurrentIndex(mode->findData(modeName(RunMode::Demo)));
    QTest::mouseClick(child<QPushButton>("searchButton"), Qt::LeftButton);
    EXPECT_EQ(column("runsView", records::RunTableModel::Serial), QStringList({"E"}));
    auto* yield = static_cast<QCPBars*>(chart("yieldPlot")->plottable(0));
    ASSERT_EQ(yield->data()->size(), 1);
    EXPECT_DOUBLE_EQ(yield->data()->at(0)->value, 0.0);
    auto* pareto = static_cast<QCPBars*>(chart("paretoPlot")->plottable(0));
    ASSERT_EQ(pareto->data()->size(), 1);
    EXPECT_EQ(pareto->data()->at(0)->value, 1);
}

// A serial stored with a character that shows as nothing (an older file, a row written
// by hand) is shown with it, so that it never looks like another unit's.
TEST_F(RecordsWindowTest, AStoredInvisibleCharacterIsShownInTheList)
{
    {
        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        ASSERT_TRUE(samples::noFault(
            store->writeRuns({samples::autoRun(QStringLiteral("A\u034F"), at("2026-12-16T09:00:00"))})));
    }
    open(folder.database());
    const QStringList serials = column("runsView", records::RunTableModel::Serial);
    EXPECT_TRUE(serials.contains(QStringLiteral("A<U+034F>"))) << serials.join(u' ').toStdString();
    EXPECT_EQ(serials.count(QStringLiteral("A")), 2) << "unit A's own runs stay as they are";
}

TEST_F(RecordsWindowTest, ExportButtonsWriteTheFilteredRuns)
{
    open(folder.database());
    QString asked;
    window->setSaveFileChooser([&](ExportFormat format) {
        return asked = folder.dir.filePath(QStringLiteral("export.") + exportSuffix(format));
    });
    search(QStringLiteral("A"));
    QTest::mouseClick(child<QPushButton>("exportJsonButton"), Qt::LeftButton);
    QFile file(asked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << asked.toStdString();
    EXPECT_EQ(file.readAll().count('\n'), 2);

    QTest::mouseClick(child<QPushButton>("exportJunitButton"), Qt::LeftButton);
    EXPECT_TRUE(asked.endsWith(QStringLiteral(".xml")));
    EXPECT_TRUE(QFile::exists(asked));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("export.xml")));

    // The workbook beside them: a zip (its sheets are read back in the records tests).
    QTest::mouseClick(child<QPushButton>("exportXlsxButton"), Qt::LeftButton);
    EXPECT_TRUE(asked.endsWith(QStringLiteral(".xlsx")));
    QFile workbook(asked);
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly)) << asked.toStdString();
    EXPECT_TRUE(workbook.read(4) == QByteArray("PK\x03\x04", 4));

    window->setSaveFileChooser([](ExportFormat) { return QString(); }); // cancelled
    QTest::mouseClick(child<QPushButton>("exportCsvButton"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(folder.dir.filePath(QStringLiteral("export.csv"))));
}

TEST_F(RecordsWindowTest, MissingDatabaseIsShownAndReadOnceItIsThere)
{
    samples::Folder empty;
    open(empty.database());
    QLabel* problem = child<QLabel>("problemLabel");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("没有记录数据库"))) << problem->text().toStdString();
    EXPECT_FALSE(QFile::exists(empty.database())) << "the window never makes a database";

    ASSERT_TRUE(QFile::copy(folder.database(), empty.database()));
    QTest::mouseClick(child<QPushButton>("searchButton"), Qt::LeftButton);
    EXPECT_FALSE(problem->isVisible());
    EXPECT_EQ(column("runsView", records::RunTableModel::Serial).size(), 7);
}

// A serial is taken as the runner's history takes it: blanks around it are refused, not
// trimmed; and a run kept without a serial (older databases have them) has no unit, so
// its history is empty rather than every unit's.
TEST_F(RecordsWindowTest, ASerialIsCheckedAsTheRunnerChecksItAndNoSerialIsNoUnit)
{
    {
        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        ASSERT_TRUE(samples::noFault(store->writeRuns({samples::autoRun("", at("2026-12-16T09:00:00"))})));
    }
    open(folder.database());
    search(QStringLiteral(" A "));
    QLabel* problem = child<QLabel>("problemLabel");
    // The window speaks Chinese: the refusal comes through its translation.
    EXPECT_TRUE(problem->text().contains(QStringLiteral("的开头或结尾是空格")))
        << problem->text().toStdString();
    EXPECT_TRUE(column("runsView", records::RunTableModel::Serial).isEmpty());

    search(QString());
    EXPECT_FALSE(problem->isVisible());
    ASSERT_EQ(column("runsView", records::RunTableModel::Serial).value(0), QString());
    // The newest run, chosen first, is the one without a serial.
    EXPECT_TRUE(column("historyView", records::RunTableModel::Serial).isEmpty());
}

TEST_F(RecordsWindowTest, RecordedReasonsAreShownInTheWindowsLanguageAndOtherTextAsItStands)
{
    struct Case
    {
        const char* recorded;
        const char* shown;
    };
    const Case cases[] = {
        {"card: track 1, 3 not read; rfid: the reader found no card",
         "磁条卡：磁轨 1, 3 未读出；RFID：读卡器未发现卡"},
        {"no reply", "无应答"},
        {"stopped by the operator", "操作员已停止"},
        // A value is put in as it is, even when it looks like a placeholder.
        {"track %2 not read", "磁轨 %2 未读出"},
        // An error's own message, a step the window does not know, and the Part's texts.
        {"没有发现设备", "没有发现设备"},
        {"printer: paper out", "printer: paper out"},
        {"rfid: the cable came loose", "RFID：the cable came loose"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded);
        EXPECT_EQ(kv3::shownReason(QString::fromUtf8(c.recorded)), QString::fromUtf8(c.shown));
    }
    // What is recorded stays English whatever the window's language.
    EXPECT_EQ(kv3::reason::tracksNotRead(QStringLiteral("2")).english(), QStringLiteral("track 2 not read"));
}

// A reading that failed its limit is shown in red and in words, with its limit; the
// Pareto splits the failing steps by the reading that failed; the yield per profile
// and the readers' reply times per day are charted (demo runs left out).
TEST_F(RecordsWindowTest, ReadingsWithTheirLimitsAndTheChartsOfLimits)
{
    samples::Folder limits;
    {
        auto store = samples::open(limits.database());
        ASSERT_TRUE(store);
        ASSERT_TRUE(samples::noFault(store->writeRuns(samples::limitRuns())));
    }
    open(limits.database());
    search(QStringLiteral("U2"));
    EXPECT_EQ(column("runsView", records::RunTableModel::Profile), QStringList({"bench card A"}));
    QTreeWidget* steps = child<QTreeWidget>("stepsTree");
    ASSERT_EQ(steps->topLevelItemCount(), 4);
    QTreeWidgetItem* rfid = steps->topLevelItem(0);
    EXPECT_EQ(rfid->text(1), QStringLiteral("失败"));
    EXPECT_EQ(rfid->text(5), QStringLiteral("RFID应答用时 742 ms，上限 300 ms"));
    QTreeWidgetItem* reply = rfid->child(rfid->childCount() - 1);
    EXPECT_EQ(QStringList({reply->text(0), reply->text(1), reply->text(2), reply->text(3), reply->text(4)}),
              QStringList({"应答时间", "742", "ms", "<= 300", "不合格"}));
    EXPECT_EQ(reply->foreground(4).color(), QColor(Qt::red));
    EXPECT_TRUE(reply->font(4).bold());
    // The key passed its limit; the card number was not checked.
    QTreeWidgetItem* key = steps->topLevelItem(1)->child(0);
    EXPECT_EQ(key->text(4), QStringLiteral("合格"));
    EXPECT_NE(key->foreground(4).color(), QColor(Qt::red));
    EXPECT_EQ(rfid->child(0)->text(4), QStringLiteral("未检查"));

    search(QString());
    QCustomPlot* pareto = chart("paretoPlot");
    auto* causes = static_cast<QCPBars*>(pareto->plottable(0));
    ASSERT_EQ(causes->data()->size(), 3);
    auto ticks = pareto->xAxis->ticker().dynamicCast<QCPAxisTickerText>()->ticks();
    EXPECT_EQ(ticks.values(), QStringList({"RFID\n应答时间", "磁条卡\n其他原因", "磁条卡\n磁轨2"}));
    EXPECT_EQ(causes->data()->at(0)->value, 2);

    QCustomPlot* profiles = chart("profilePlot");
    auto* yield = static_cast<QCPBars*>(profiles->plottable(0));
    ASSERT_EQ(yield->data()->size(), 3);
    EXPECT_DOUBLE_EQ(yield->data()->at(1)->value, 25.0);
    EXPECT_EQ(profiles->xAxis->ticker().dynamicCast<QCPAxisTickerText>()->ticks().values(),
              QStringList({"无测试配置\n1/1", "bench card A\n1/4", "bench card B\n0/1"}));

    // Per reader a median and a 95th percentile line: 14 Dec's RFID replies 12.5, 12.5,
    // 100 and 742 ms (the demo run's 900 left out), 15 Dec's 200 and 400.
    QCustomPlot* replies = chart("replyPlot");
    QMap<QString, QList<double>> lines;
    for (int i = 0; i < replies->graphCount(); ++i) {
        QCPGraph* graph = replies->graph(i);
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            lines[graph->name()] += it->value;
    }
    EXPECT_EQ(lines.keys(),
              QStringList({"RFID 中位数", "RFID 第 95 百分位", "磁条卡 中位数", "磁条卡 第 95 百分位"}));
    EXPECT_EQ(lines.value("RFID 中位数"), QList<double>({56.25, 300}));
    EXPECT_DOUBLE_EQ(lines.value("RFID 第 95 百分位").value(0), 645.7);
    EXPECT_EQ(lines.value("磁条卡 中位数"), QList<double>({80}));
    EXPECT_GE(replies->yAxis->range().upper, 645.7);
}

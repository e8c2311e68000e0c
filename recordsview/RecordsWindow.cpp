// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordsWindow.h"

#include "records/HiddenCharacters.h"
#include "records/RecordSettings.h"
#include "records/RecordedText.h"
#include "ui_RecordsWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTreeWidgetItem>
#include <algorithm>

namespace records {

namespace {

QString fileFilter(kv3::ExportFormat format)
{
    switch (format) {
    case kv3::ExportFormat::Junit:
        return QStringLiteral("JUnit XML (*.xml)");
    case kv3::ExportFormat::Csv:
        return QStringLiteral("CSV (*.csv)");
    case kv3::ExportFormat::JsonLines:
        return QCoreApplication::translate("records", "JSON lines (*.jsonl)");
    case kv3::ExportFormat::Xlsx:
        return QCoreApplication::translate("records", "Excel workbook (*.xlsx)");
    }
    return {};
}

// The steps tree's columns: a step's name, outcome, duration and reason; a
// measurement's name, value, unit, limit and verdict.
enum StepColumn
{
    kName,
    kValue,
    kUnit,
    kLimit,
    kVerdict,
    kReason,
};

QTreeWidgetItem* stepItem(const kv3::TestStep& step)
{
    auto* item = new QTreeWidgetItem({kv3::shownStepName(step.name),
                                      outcomeLabel(step.outcome),
                                      QString::number(step.durationMs / 1000.0, 'f', 3),
                                      {},
                                      {},
                                      kv3::shownReason(step.reason)});
    if (step.outcome != kv3::Outcome::Pass)
        item->setForeground(kValue, QBrush(Qt::darkRed));
    for (const kv3::Measurement& m : step.measurements) {
        auto* reading = new QTreeWidgetItem(
            item, {kv3::shownMeasurementName(m.name), m.value, m.unit, m.limit, verdictLabel(m.verdict), {}});
        // A reading that failed its limit stands out: red, and its verdict in bold; one
        // that no limit checked stays in the background.
        if (m.verdict == kv3::LimitVerdict::Unchecked)
            reading->setForeground(kVerdict, QBrush(Qt::gray));
        if (m.verdict == kv3::LimitVerdict::Fail) {
            for (int column = kName; column <= kVerdict; ++column)
                reading->setForeground(column, QBrush(Qt::red));
            QFont bold = reading->font(kVerdict);
            bold.setBold(true);
            reading->setFont(kVerdict, bold);
        }
    }
    return item;
}

} // namespace

RecordsWindow::RecordsWindow(const QString& databasePath, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::RecordsWindow>()), m_path(databasePath)
{
    m_ui->setupUi(this);
    m_yield = std::make_unique<YieldChart>(*m_ui->yieldPlot);
    m_stationYield =
        std::make_unique<YieldBarChart>(*m_ui->stationPlot, QCoreApplication::translate("records", "工位"));
    m_profileYield = std::make_unique<YieldBarChart>(*m_ui->profilePlot,
                                                     QCoreApplication::translate("records", "测试配置"));
    m_pareto = std::make_unique<ParetoChart>(*m_ui->paretoPlot);
    m_replies = std::make_unique<ReplyTimeChart>(*m_ui->replyPlot);
    m_control = std::make_unique<ProcessControlChart>(*m_ui->controlPlot);
    connect(m_ui->controlCombo, &QComboBox::currentIndexChanged, this, &RecordsWindow::showControlChart);
    m_failures = std::make_unique<FailureChartPlot>(*m_ui->failurePlot);
    connect(m_ui->failureCombo, &QComboBox::currentIndexChanged, this, &RecordsWindow::showFailureChart);
    connect(m_ui->failurePeriodCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (m_store && !m_staleCharts.contains(m_ui->controlTab))
            drawFailureCharts();
    });
    m_ui->runsView->setModel(&m_runs);
    m_ui->historyView->setModel(&m_history);
    for (QTableView* view : {m_ui->runsView, m_ui->historyView}) {
        view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->hide();
    }
    m_ui->stepsTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->signalsTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    const QDate today = QDate::currentDate();
    m_ui->sinceEdit->setDate(today.addDays(-30));
    m_ui->untilEdit->setDate(today);
    m_ui->outcomeCombo->addItem(QCoreApplication::translate("records", "全部"), QString());
    for (auto outcome : {kv3::Outcome::Pass, kv3::Outcome::Fail, kv3::Outcome::Aborted,
                         kv3::Outcome::NotReady, kv3::Outcome::Error})
        m_ui->outcomeCombo->addItem(outcomeLabel(outcome), kv3::outcomeName(outcome));
    m_ui->outcomeCombo->addItem(outcomeLabel(std::nullopt), kv3::kUnfinished);
    m_ui->stationCombo->addItem(QCoreApplication::translate("records", "全部"), QString());
    m_ui->lineLabel->hide();
    m_ui->lineCombo->hide();
    m_ui->modeCombo->addItem(QCoreApplication::translate("records", "全部"), QString());
    for (auto mode : {kv3::RunMode::Production, kv3::RunMode::Demo})
        m_ui->modeCombo->addItem(modeLabel(mode), kv3::modeName(mode));

    connect(m_ui->dateCheck, &QCheckBox::toggled, m_ui->sinceEdit, &QWidget::setEnabled);
    connect(m_ui->dateCheck, &QCheckBox::toggled, m_ui->untilEdit, &QWidget::setEnabled);
    // A barcode scanner types the serial and ends with Enter.
    connect(m_ui->serialEdit, &QLineEdit::returnPressed, this, &RecordsWindow::refresh);
    connect(m_ui->searchButton, &QPushButton::clicked, this, &RecordsWindow::refresh);
    connect(m_ui->runsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { showRun(current); });
    connect(m_ui->detailTabs, &QTabWidget::currentChanged, this, &RecordsWindow::drawShownChart);
    connect(m_ui->openButton, &QPushButton::clicked, this, &RecordsWindow::chooseDatabase);
    connect(m_ui->exportJunitButton, &QPushButton::clicked, this,
            [this] { exportAs(kv3::ExportFormat::Junit); });
    connect(m_ui->exportCsvButton, &QPushButton::clicked, this, [this] { exportAs(kv3::ExportFormat::Csv); });
    connect(m_ui->exportJsonButton, &QPushButton::clicked, this,
            [this] { exportAs(kv3::ExportFormat::JsonLines); });
    connect(m_ui->exportXlsxButton, &QPushButton::clicked, this,
            [this] { exportAs(kv3::ExportFormat::Xlsx); });

    m_chooseFile = [this](kv3::ExportFormat format) {
        const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                      .filePath(QStringLiteral("kv3-records.") + kv3::exportSuffix(format));
        return QFileDialog::getSaveFileName(this, QCoreApplication::translate("records", "导出"), suggested,
                                            fileFilter(format));
    };
    openDatabase(databasePath);
}

RecordsWindow::~RecordsWindow() = default;

void RecordsWindow::openDatabase(const QString& path)
{
    m_path = path;
    m_store.reset();
    m_ui->databaseLabel->setText(QCoreApplication::translate("records", "数据库：%1")
                                     .arg(kv3::isServerUri(path) ? path : QDir::toNativeSeparators(path)));
    refresh();
}

void RecordsWindow::showProblem(const QString& message)
{
    m_ui->problemLabel->setText(message);
    m_ui->problemLabel->setVisible(!message.isEmpty());
}

bool RecordsWindow::ensureStore()
{
    if (m_store)
        return true;
    auto opened = kv3::openRecordSource(m_path);
    if (!opened) {
        showProblem(opened.error().message);
        return false;
    }
    m_store = std::move(opened.value());
    fillStationsAndLines();
    return true;
}

void RecordsWindow::fillStationsAndLines()
{
    const auto names = m_store->stations();
    if (!names)
        return;
    const QString chosen = m_ui->stationCombo->currentData().toString();
    m_ui->stationCombo->clear();
    m_ui->stationCombo->addItem(QCoreApplication::translate("records", "全部"), QString());
    for (const QString& name : names.value())
        m_ui->stationCombo->addItem(name, name);
    m_ui->stationCombo->setCurrentIndex(std::max(0, m_ui->stationCombo->findData(chosen)));

    // Lines' names are a server's (a plant's holds several lines' runs): a station's file
    // has no line to choose.
    const auto lines = m_store->lines();
    const QString line = m_ui->lineCombo->currentData().toString();
    m_ui->lineCombo->clear();
    m_ui->lineCombo->addItem(QCoreApplication::translate("records", "全部"), QString());
    for (const QString& name : lines ? lines.value() : QStringList())
        m_ui->lineCombo->addItem(name, name);
    m_ui->lineCombo->setCurrentIndex(std::max(0, m_ui->lineCombo->findData(line)));
    const bool hasLines = m_ui->lineCombo->count() > 1;
    m_ui->lineLabel->setVisible(hasLines);
    m_ui->lineCombo->setVisible(hasLines);
}

kv3::RunFilter RecordsWindow::filter() const
{
    kv3::RunFilter filter;
    filter.serial = m_ui->serialEdit->text();
    filter.station = m_ui->stationCombo->currentData().toString();
    filter.line = m_ui->lineCombo->currentData().toString();
    filter.outcome = m_ui->outcomeCombo->currentData().toString();
    filter.mode = m_ui->modeCombo->currentData().toString();
    if (m_ui->dateCheck->isChecked()) {
        filter.since = m_ui->sinceEdit->date();
        filter.until = m_ui->untilEdit->date();
    }
    return filter;
}

void RecordsWindow::refresh()
{
    m_runs.setRuns({});
    m_history.setRuns({});
    m_ui->stepsTree->clear();
    if (!ensureStore())
        return;
    // A serial is looked for as the runner and the history take it, blanks and all: one
    // check for both (an empty field lists every unit).
    if (const QString serial = m_ui->serialEdit->text(); !serial.isEmpty()) {
        if (const QString problem = kv3::serialProblem(serial, {}); !problem.isEmpty()) {
            showProblem(problem);
            return;
        }
    }
    kv3::RunFilter listed = filter();
    listed.limit = kListedRuns;
    const auto runs = m_store->findRuns(listed, kv3::RunOrder::NewestFirst);
    if (!runs) {
        showProblem(runs.error().message);
        return;
    }
    showProblem({});
    m_runs.setRuns(runs.value());
    m_chartFilter = filter();
    m_staleCharts = {m_ui->yieldTab,   m_ui->stationTab, m_ui->paretoTab,
                     m_ui->profileTab, m_ui->replyTab,   m_ui->controlTab};
    drawShownChart();
    statusBar()->showMessage(runs->size() == kListedRuns
                                 ? QCoreApplication::translate("records", "最新的 %1 次运行").arg(kListedRuns)
                                 : QCoreApplication::translate("records", "%1 次运行").arg(runs->size()));
    if (!runs->isEmpty())
        m_ui->runsView->selectRow(0);
}

void RecordsWindow::drawShownChart()
{
    QWidget* shown = m_ui->detailTabs->currentWidget();
    if (!m_store || !m_staleCharts.removeOne(shown))
        return;
    // The error of a chart's query is shown as any other; the runs stay listed.
    auto drawn = [this](const auto& result, auto draw) {
        if (!result) {
            showProblem(result.error().message);
            return;
        }
        draw(result.value());
    };
    const kv3::RunFilter& f = m_chartFilter;
    if (shown == m_ui->yieldTab) {
        drawn(m_store->firstPassYield(f), [this](const auto& days) { m_yield->show(days); });
    } else if (shown == m_ui->stationTab) {
        drawn(m_store->yieldPerStation(f), [this](const QList<kv3::StationYield>& perStation) {
            QList<YieldBar> bars;
            for (const kv3::StationYield& station : perStation)
                bars += YieldBar{station.station, station.units, station.passedFirstTime};
            m_stationYield->show(bars);
        });
    } else if (shown == m_ui->profileTab) {
        drawn(m_store->yieldPerProfile(f), [this](const QList<kv3::ProfileYield>& perProfile) {
            QList<YieldBar> bars;
            for (const kv3::ProfileYield& profile : perProfile)
                bars += YieldBar{profileLabel(profile.profile), profile.units, profile.passedFirstTime};
            m_profileYield->show(bars);
        });
    } else if (shown == m_ui->paretoTab) {
        drawn(m_store->failingMeasurements(f), [this](const auto& causes) { m_pareto->show(causes); });
    } else if (shown == m_ui->replyTab) {
        drawn(m_store->replyTimes(f), [this](const auto& times) { m_replies->show(times); });
    } else if (shown == m_ui->controlTab) {
        drawControlCharts();
    }
}

void RecordsWindow::drawControlCharts()
{
    m_controlCharts.clear();
    QStringList stations{m_chartFilter.station};
    if (m_chartFilter.station.isEmpty()) {
        const auto all = m_store->stations();
        if (!all) {
            showProblem(all.error().message);
            return;
        }
        stations = all.value();
    }
    // The window only reads: a baseline not yet kept is shown as it would be, not kept.
    QSettings settings;
    for (const QString& station : stations) {
        kv3::ChartRequest request;
        request.station = station;
        request.series = m_chartFilter;
        request.series.station = station;
        request.series.serial.clear();
        request.series.outcome.clear();
        request.series.limit = 0;
        request.keep = false;
        for (const kv3::ChartedReading& reading : kv3::chartedReadings()) {
            request.reading = reading;
            const auto chart = kv3::drawChart(*m_store, settings, request);
            if (!chart) {
                showProblem(chart.error().message);
                return;
            }
            if (chart.value())
                m_controlCharts.append(*chart.value());
        }
    }
    const QSignalBlocker quiet(m_ui->controlCombo);
    m_ui->controlCombo->clear();
    for (const kv3::ReadingChart& chart : m_controlCharts)
        m_ui->controlCombo->addItem(chartTitle(chart));
    // The first chart with an open signal is the one to look at.
    int first = 0;
    for (int i = 0; i < m_controlCharts.size(); ++i) {
        if (m_controlCharts[i].openSignals() > 0) {
            first = i;
            break;
        }
    }
    m_ui->controlCombo->setCurrentIndex(m_controlCharts.isEmpty() ? -1 : first);
    showControlChart(m_controlCharts.isEmpty() ? -1 : first);
    drawFailureCharts();
}

void RecordsWindow::drawFailureCharts()
{
    m_failureCharts.clear();
    kv3::RunFilter runs = m_chartFilter;
    runs.serial.clear();
    runs.outcome.clear();
    runs.limit = 0;
    const auto charts = kv3::drawFailureCharts(
        *m_store, runs, m_ui->failurePeriodCombo->currentIndex() == 1 ? kv3::Period::Hour : kv3::Period::Day);
    if (!charts) {
        showProblem(charts.error().message);
        return;
    }
    m_failureCharts = charts.value();
    const QSignalBlocker quiet(m_ui->failureCombo);
    m_ui->failureCombo->clear();
    for (const kv3::FailureChart& chart : m_failureCharts)
        m_ui->failureCombo->addItem(failureChartTitle(chart));
    // The first with an open signal, as for the control charts.
    const auto open = std::find_if(m_failureCharts.begin(), m_failureCharts.end(),
                                   [](const kv3::FailureChart& chart) { return chart.open(); });
    const int shown = m_failureCharts.isEmpty()       ? -1
                      : open == m_failureCharts.end() ? 0
                                                      : int(open - m_failureCharts.begin());
    m_ui->failureCombo->setCurrentIndex(shown);
    showFailureChart(shown);
}

void RecordsWindow::showFailureChart(int index)
{
    m_shownFailure = index;
    listSignals();
    if (index < 0 || index >= m_failureCharts.size()) {
        m_failures->clear();
        m_ui->failureLabel->clear();
        return;
    }
    m_failures->show(m_failureCharts[index]);
    m_ui->failureLabel->setText(failureSummary(m_failureCharts[index]));
}

void RecordsWindow::showControlChart(int index)
{
    m_shownControl = index;
    listSignals();
    if (index < 0 || index >= m_controlCharts.size()) {
        m_control->clear();
        m_ui->capabilityLabel->clear();
        m_ui->baselineLabel->clear();
        return;
    }
    const kv3::ReadingChart& chart = m_controlCharts[index];
    m_control->show(chart);
    m_ui->capabilityLabel->setText(capabilityText(chart));
    m_ui->baselineLabel->setText(
        chart.baseline.provisional ? QCoreApplication::translate("records", "基准：前 %1 次运行（尚未保存）")
                                         .arg(chart.baseline.limits.runs)
                                   : QCoreApplication::translate("records", "基准：%1（%2 次运行）")
                                         .arg(chart.baseline.choice.text())
                                         .arg(chart.baseline.limits.runs));
}

void RecordsWindow::listSignals()
{
    m_ui->signalsTree->clear();
    if (m_shownControl >= 0 && m_shownControl < m_controlCharts.size()) {
        const kv3::ReadingChart& chart = m_controlCharts[m_shownControl];
        // The open signals first, newest first: they are the ones to act on now.
        QList<const kv3::ChartSignal*> listed;
        for (const kv3::ChartSignal& signal : chart.signals_)
            listed.append(&signal);
        std::reverse(listed.begin(), listed.end());
        std::stable_partition(listed.begin(), listed.end(),
                              [](const kv3::ChartSignal* s) { return s->open; });
        for (const kv3::ChartSignal* listedSignal : listed) {
            const kv3::ChartSignal& signal = *listedSignal;
            auto* item = new QTreeWidgetItem(
                m_ui->signalsTree,
                {signalText(signal), QString(),
                 QCoreApplication::translate("records", "%1 次运行").arg(signal.runs.size())});
            for (const kv3::ReadingPoint& run : signal.runs) {
                new QTreeWidgetItem(item,
                                    {QString::number(run.value, 'f', 1), kv3::withHiddenShown(run.serial),
                                     run.run.toString(QUuid::WithoutBraces)});
            }
        }
    }
    if (m_shownFailure < 0 || m_shownFailure >= m_failureCharts.size())
        return;
    // The p-chart's below, as the chart is below the control chart; the open one first.
    const kv3::FailureChart& chart = m_failureCharts[m_shownFailure];
    for (qsizetype i = chart.signalPeriods.size() - 1; i >= 0; --i) {
        const kv3::FailureChart::SignalRuns& failing = chart.signalRuns[i];
        auto* item = new QTreeWidgetItem(m_ui->signalsTree,
                                         {failureSignalText(chart, i), QString(),
                                          QCoreApplication::translate("records", "%1 次运行")
                                              .arg(chart.chart.points[chart.signalPeriods[i]].failed)});
        for (const kv3::FailingRun& run : failing.runs) {
            new QTreeWidgetItem(
                item, {QString(), kv3::withHiddenShown(run.serial), run.run.toString(QUuid::WithoutBraces)});
        }
        if (failing.unlisted > 0)
            new QTreeWidgetItem(
                item, {QCoreApplication::translate("records", "另有 %1 次运行未列出").arg(failing.unlisted)});
    }
}

void RecordsWindow::showRun(const QModelIndex& index)
{
    m_ui->stepsTree->clear();
    m_history.setRuns({});
    if (!index.isValid() || !m_store)
        return;
    const kv3::TestRun& chosen = m_runs.run(index.row());
    const auto run = m_store->loadRun(chosen.id);
    if (!run) {
        showProblem(run.error().message);
        return;
    }
    if (run.value()) {
        for (const kv3::TestStep& step : run.value()->steps)
            m_ui->stepsTree->addTopLevelItem(stepItem(step));
        m_ui->stepsTree->expandAll();
    }
    // A run without a serial has no unit: an empty serial in a filter means every unit.
    if (chosen.serial.isEmpty())
        return;
    kv3::RunFilter unit;
    unit.serial = chosen.serial;
    unit.limit = kListedRuns;
    if (const auto history = m_store->findRuns(unit, kv3::RunOrder::NewestFirst))
        m_history.setRuns(history.value());
    else
        showProblem(history.error().message);
}

void RecordsWindow::exportAs(kv3::ExportFormat format)
{
    if (!ensureStore())
        return;
    const QString path = m_chooseFile(format);
    if (path.isEmpty())
        return;
    const kv3::StoreStatus fault = kv3::exportRunsToFile(
        [&, filter = filter()](const kv3::RunVisitor& visit) {
            return m_store->forEachRun(filter, kv3::RunOrder::OldestFirst, visit);
        },
        format, path);
    if (fault) {
        showProblem(fault->message);
        return;
    }
    showProblem({});
    statusBar()->showMessage(
        QCoreApplication::translate("records", "已导出到 %1").arg(QDir::toNativeSeparators(path)));
}

void RecordsWindow::chooseDatabase()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QCoreApplication::translate("records", "打开数据库"), m_path,
                                     QStringLiteral("SQLite (*.sqlite *.db);;*"));
    if (!path.isEmpty())
        openDatabase(path);
}

} // namespace records

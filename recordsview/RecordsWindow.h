// SPDX-License-Identifier: GPL-3.0-or-later
// The records window (kv3-records): the runs with filters (serial, date range, station,
// outcome), a run's steps and measurements with their limits and verdicts, the unit's
// history, first-pass yield per day, per station and per test profile, a Pareto chart
// of failing steps split by the measurement that failed, the readers' reply times per
// day, and exports of the filtered runs. Read-only: it opens a station's database for reading, or the line's
// server (a postgresql:// URI) through a login that may read, and never writes either.
#pragma once

#include "FailureChartPlot.h"
#include "ParetoChart.h"
#include "ProcessControlChart.h"
#include "ReplyTimeChart.h"
#include "RunTableModel.h"
#include "YieldBarChart.h"
#include "YieldChart.h"
#include "line/RecordSources.h"
#include "records/RecordExport.h"

#include <QMainWindow>
#include <functional>
#include <memory>

namespace Ui {
class RecordsWindow;
}

namespace records {

class RecordsWindow : public QMainWindow
{
    Q_OBJECT

public:
    // At most this many runs are listed (the newest that match).
    static constexpr int kListedRuns = 1000;

    // databasePath: a record file, or the line's server's URI.
    explicit RecordsWindow(const QString& databasePath, QWidget* parent = nullptr);
    ~RecordsWindow() override;

    // Asks where an export goes; empty: cancelled. A file dialog unless set otherwise.
    using SaveFileChooser = std::function<QString(kv3::ExportFormat)>;
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }

    // Reads the database (again) with the filters as set.
    void refresh();
    void openDatabase(const QString& path);

private:
    bool ensureStore();
    kv3::RunFilter filter() const;
    void fillStationsAndLines();
    void showRun(const QModelIndex& index);
    void exportAs(kv3::ExportFormat format);
    void chooseDatabase();
    void showProblem(const QString& message);
    // Reads and draws the chart of the tab on show, once per search: over a large file
    // each chart's query takes a second or more, and most searches look at runs only.
    void drawShownChart();
    // The control charts of the search's stations, each reader a chart of the list.
    void drawControlCharts();
    void showControlChart(int index);
    // The p-charts of the search's stations and tests, per day or per hour as chosen.
    void drawFailureCharts();
    void showFailureChart(int index);
    // The signals of the control chart and the p-chart shown, each with its runs.
    void listSignals();

    std::unique_ptr<Ui::RecordsWindow> m_ui;
    QString m_path;
    std::unique_ptr<kv3::RecordSource> m_store;
    RunTableModel m_runs;
    RunTableModel m_history;
    std::unique_ptr<YieldChart> m_yield;
    std::unique_ptr<YieldBarChart> m_stationYield;
    std::unique_ptr<YieldBarChart> m_profileYield;
    std::unique_ptr<ParetoChart> m_pareto;
    std::unique_ptr<ReplyTimeChart> m_replies;
    std::unique_ptr<ProcessControlChart> m_control;
    QList<kv3::ReadingChart> m_controlCharts;
    std::unique_ptr<FailureChartPlot> m_failures;
    QList<kv3::FailureChart> m_failureCharts;
    int m_shownControl = -1; // indexes into the lists above; -1: none
    int m_shownFailure = -1;
    SaveFileChooser m_chooseFile;
    kv3::RunFilter m_chartFilter;  // the search the charts are drawn for
    QList<QWidget*> m_staleCharts; // chart tabs not yet drawn for it
};

} // namespace records

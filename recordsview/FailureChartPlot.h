// SPDX-License-Identifier: GPL-3.0-or-later
// One station and test's p-chart on a QCustomPlot: the proportion of its runs failing
// in each period, the centre line, the upper and lower limits that step with each
// period's runs, and the periods above their limit marked.
#pragma once

#include "records/FailureChart.h"

class QCustomPlot;

namespace records {

class FailureChartPlot
{
public:
    explicit FailureChartPlot(QCustomPlot& plot);
    void show(const kv3::FailureChart& chart);
    void clear();

    // The lines' names in the legend.
    static QString proportionName();
    static QString limitsName();

private:
    QCustomPlot& m_plot;
};

// How the window names a p-chart in its list: "bench-2 · RFID".
QString failureChartTitle(const kv3::FailureChart& chart);
// p̄ and the periods as the window shows them, with the open signal where there is one.
QString failureSummary(const kv3::FailureChart& chart);
// The chart's signal (an index into signalPeriods) as the window lists it: its period,
// and whether it is open.
QString failureSignalText(const kv3::FailureChart& chart, qsizetype signal);

} // namespace records

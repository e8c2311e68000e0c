// SPDX-License-Identifier: GPL-3.0-or-later
// One station's reader on a QCustomPlot as a control chart: each run's value in order,
// the centre line and the control limits of its kept baseline, the profile's limit as a
// line of its own, and the runs a signal rests on marked.
#pragma once

#include "records/ProcessControl.h"

class QCustomPlot;

namespace records {

class ProcessControlChart
{
public:
    explicit ProcessControlChart(QCustomPlot& plot);
    void show(const kv3::ReadingChart& chart);
    void clear();

    // The lines' names in the legend.
    static QString valuesName();
    static QString centreName();
    static QString limitsName();
    static QString profileLimitName();
    static QString signalsName();

private:
    QCustomPlot& m_plot;
};

// How the window names a chart in its list: "bench-2 · RFID".
QString chartTitle(const kv3::ReadingChart& chart);
// The capability as the window shows it: "Cpk 1.42（120 次运行）", or why there is none.
QString capabilityText(const kv3::ReadingChart& chart);
// A signal's rule and direction as the window lists it.
QString signalText(const kv3::ChartSignal& signal);

} // namespace records

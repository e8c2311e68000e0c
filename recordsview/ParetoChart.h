// SPDX-License-Identifier: GPL-3.0-or-later
// The failing steps as a Pareto chart on a QCustomPlot: a bar per step, the most
// frequent first, and the cumulative share as a line on the right axis.
#pragma once

#include "records/RecordQueries.h"

class QCustomPlot;

namespace records {

class ParetoChart
{
public:
    explicit ParetoChart(QCustomPlot& plot);
    void show(const QList<kv3::StepFailures>& steps);

private:
    QCustomPlot& m_plot;
};

} // namespace records

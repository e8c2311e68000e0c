// SPDX-License-Identifier: GPL-3.0-or-later
// The failing steps as a Pareto chart on a QCustomPlot, split by the measurement that
// failed its limit: a bar per step and measurement (and one per step for its failures
// with no limit failed), the most frequent first, and the cumulative share as a line
// on the right axis.
#pragma once

#include "records/RecordQueries.h"

class QCustomPlot;

namespace records {

class ParetoChart
{
public:
    explicit ParetoChart(QCustomPlot& plot);
    void show(const QList<kv3::MeasurementFailures>& causes);
    // "card\ntrack2": the step over the measurement.
    static QString barLabel(const kv3::MeasurementFailures& cause);

private:
    QCustomPlot& m_plot;
};

} // namespace records

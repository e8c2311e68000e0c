// SPDX-License-Identifier: GPL-3.0-or-later
// First-pass yield per station as bars (percent) with the units counted under each,
// on a QCustomPlot: the line's stations side by side.
#pragma once

#include "records/RecordQueries.h"

class QCustomPlot;

namespace records {

class StationYieldChart
{
public:
    explicit StationYieldChart(QCustomPlot& plot);
    void show(const QList<kv3::StationYield>& stations);

private:
    QCustomPlot& m_plot;
};

} // namespace records

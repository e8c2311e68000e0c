// SPDX-License-Identifier: GPL-3.0-or-later
// First-pass yield per day as bars (percent), on a QCustomPlot.
#pragma once

#include "records/RecordQueries.h"

class QCustomPlot;

namespace records {

class YieldChart
{
public:
    explicit YieldChart(QCustomPlot& plot);
    void show(const QList<kv3::DayYield>& days);

private:
    QCustomPlot& m_plot;
};

} // namespace records

// SPDX-License-Identifier: GPL-3.0-or-later
// First-pass yield per day as bars (percent), each labelled with its passed/units, on
// a QCustomPlot.
#pragma once

#include "records/RecordQueries.h"

class QCustomPlot;
class QCPItemText;

namespace records {

class YieldChart
{
public:
    explicit YieldChart(QCustomPlot& plot);
    void show(const QList<kv3::DayYield>& days);

private:
    QCPItemText* label(const kv3::DayYield& day);
    void thin(const QList<kv3::DayYield>& days, const QList<QCPItemText*>& labels);

    QCustomPlot& m_plot;
};

} // namespace records

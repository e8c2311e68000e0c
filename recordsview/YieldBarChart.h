// SPDX-License-Identifier: GPL-3.0-or-later
// First-pass yield per group (a station, a test profile) as bars (percent) with the
// units counted under each, on a QCustomPlot: the groups side by side.
#pragma once

#include <QList>
#include <QString>

class QCustomPlot;

namespace records {

struct YieldBar
{
    QString name; // as the axis shows it
    int units = 0;
    int passedFirstTime = 0;
};

class YieldBarChart
{
public:
    // groupLabel: what the bars are, under the axis.
    YieldBarChart(QCustomPlot& plot, const QString& groupLabel);
    void show(const QList<YieldBar>& groups);

private:
    QCustomPlot& m_plot;
};

} // namespace records

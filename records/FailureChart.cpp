// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailureChart.h"

namespace kv3 {

QString periodText(const PeriodFailures& failures)
{
    const QString day = failures.day.toString(Qt::ISODate);
    return failures.hour < 0 ? day : QStringLiteral("%1T%2").arg(day).arg(failures.hour, 2, 10, QChar(u'0'));
}

FailureChart failureChartOf(const QList<PeriodFailures>& periods, Period period)
{
    FailureChart chart;
    chart.period = period;
    chart.periods = periods;
    if (!periods.isEmpty()) {
        chart.station = periods.first().station;
        chart.test = periods.first().test;
    }
    QList<spc::PeriodCount> counts;
    counts.reserve(periods.size());
    for (const PeriodFailures& failures : periods)
        counts.append({failures.runs, failures.failed});
    chart.chart = spc::proportionChart(counts);
    for (qsizetype i = 0; i < chart.chart.points.size(); ++i) {
        const spc::ProportionPoint& point = chart.chart.points[i];
        if (point.runs > 0 && point.proportion > point.upper)
            chart.signalPeriods.append(i);
    }
    return chart;
}

StoreResult<QList<FailureChart>> drawFailureCharts(RecordSource& source, const RunFilter& filter,
                                                   Period period)
{
    const auto periods = source.failuresPerPeriod(filter, period);
    if (!periods)
        return periods.error();
    QList<FailureChart> charts;
    QList<PeriodFailures> group;
    for (const PeriodFailures& failures : periods.value()) {
        if (!group.isEmpty() &&
            (group.first().station != failures.station || group.first().test != failures.test)) {
            charts.append(failureChartOf(group, period));
            group.clear();
        }
        group.append(failures);
    }
    if (!group.isEmpty())
        charts.append(failureChartOf(group, period));
    return charts;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailureChart.h"

#include <algorithm>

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

namespace {

StoreStatus addSignalRuns(RecordSource& source, const RunFilter& filter, int listed, FailureChart& chart)
{
    for (qsizetype index : chart.signalPeriods) {
        const PeriodFailures& failures = chart.periods[index];
        auto runs = source.failingRuns(filter, failures, listed);
        if (!runs)
            return runs.error();
        const int unlisted = std::max(0, failures.failed - int(runs.value().size()));
        chart.signalRuns.append({std::move(runs.value()), unlisted});
    }
    return std::nullopt;
}

} // namespace

StoreResult<QList<FailureChart>> drawFailureCharts(RecordSource& source, const RunFilter& filter,
                                                   Period period, int listed)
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
    for (FailureChart& chart : charts) {
        if (auto fault = addSignalRuns(source, filter, listed, chart))
            return *fault;
    }
    return charts;
}

} // namespace kv3

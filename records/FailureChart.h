// SPDX-License-Identifier: GPL-3.0-or-later
// The p-chart of each station and test, as the runner and the records window show it:
// the proportion of its runs failing per day or hour (ProportionChart's figures over a
// RecordSource's PeriodFailures), and its signals: the periods above their upper limit,
// each with its failing runs.
// A period below its lower limit failed less than the process does; it is drawn, and
// is no signal to stop for.
// Errors: a fault of the source comes back as a StoreError value; nothing throws.
#pragma once

#include "ProportionChart.h"
#include "RecordSource.h"

namespace kv3 {

struct FailureChart
{
    QString station;
    QString test;
    Period period = Period::Day;
    QList<PeriodFailures> periods; // in order, each with runs
    spc::ProportionChart chart;    // a point per period
    // The periods above their upper limit, as indexes into periods. Open: the newest
    // period's, so the failing goes on now.
    QList<qsizetype> signalPeriods;
    // The runs each signal rests on (signalRuns[i] those of signalPeriods[i]): the first
    // of its period's failing runs, so that a person can open them, and how many more
    // failed.
    struct SignalRuns
    {
        QList<FailingRun> runs;
        int unlisted = 0;

        bool operator==(const SignalRuns&) const = default;
    };
    QList<SignalRuns> signalRuns;

    bool open() const { return !signalPeriods.isEmpty() && signalPeriods.last() == periods.size() - 1; }
};

// A period as the command line and the JSON name it: "2027-01-02", or "2027-01-02T08"
// for an hour.
QString periodText(const PeriodFailures& failures);

// How many of a signal's failing runs are listed: a period of a busy line holds hundreds.
inline constexpr int kListedFailingRuns = 50;

// The charts of the runs filter picks, one per station and test, by station then test,
// each signal with the first listed of its failing runs.
StoreResult<QList<FailureChart>> drawFailureCharts(RecordSource& source, const RunFilter& filter,
                                                   Period period, int listed = kListedFailingRuns);

// The chart of one station and test's periods, its signals without their runs.
FailureChart failureChartOf(const QList<PeriodFailures>& periods, Period period);

} // namespace kv3

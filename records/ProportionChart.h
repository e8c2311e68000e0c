// SPDX-License-Identifier: GPL-3.0-or-later
// The p-chart of a station and test: the proportion of runs failing per day or hour,
// against the centre of all its periods and limits that vary with each period's count
// (p̄ ± 3 √(p̄(1 − p̄)/n), the lower limit no lower than 0 and the upper no higher than 1).
// Errors: none; a period without runs has no proportion and is left out by the caller.
#pragma once

#include <QList>

namespace kv3::spc {

struct PeriodCount
{
    int runs = 0;
    int failed = 0;
};

struct ProportionPoint
{
    int runs = 0;
    int failed = 0;
    double proportion = 0;
    double lower = 0;
    double upper = 0;

    bool beyondLimits() const { return proportion > upper || proportion < lower; }
};

struct ProportionChart
{
    double centre = 0; // all failed over all runs
    QList<ProportionPoint> points;
};

ProportionChart proportionChart(const QList<PeriodCount>& periods);

} // namespace kv3::spc

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProportionChart.h"

#include <algorithm>
#include <cmath>

namespace kv3::spc {

ProportionChart proportionChart(const QList<PeriodCount>& periods)
{
    qint64 runs = 0;
    qint64 failed = 0;
    for (const PeriodCount& period : periods) {
        runs += period.runs;
        failed += period.failed;
    }
    ProportionChart chart;
    chart.centre = runs > 0 ? double(failed) / double(runs) : 0.0;
    const double spread = chart.centre * (1 - chart.centre);
    for (const PeriodCount& period : periods) {
        ProportionPoint point{period.runs, period.failed};
        if (period.runs > 0) {
            point.proportion = double(period.failed) / period.runs;
            const double halfWidth = 3 * std::sqrt(spread / period.runs);
            point.lower = std::max(0.0, chart.centre - halfWidth);
            point.upper = std::min(1.0, chart.centre + halfWidth);
        }
        chart.points.append(point);
    }
    return chart;
}

} // namespace kv3::spc

// SPDX-License-Identifier: GPL-3.0-or-later
#include "IndividualsChart.h"

#include <cmath>

namespace kv3::spc {

QList<double> movingRanges(const QList<double>& values)
{
    QList<double> ranges;
    if (values.size() > 1)
        ranges.reserve(values.size() - 1);
    for (qsizetype i = 1; i < values.size(); ++i)
        ranges.append(std::abs(values[i] - values[i - 1]));
    return ranges;
}

std::optional<ChartLimits> individualsLimits(const QList<double>& baseline)
{
    if (baseline.size() < 2)
        return std::nullopt;
    // Sums in long double: a baseline of a million reply times keeps its last digits.
    long double sum = 0;
    long double rangeSum = 0;
    for (qsizetype i = 0; i < baseline.size(); ++i) {
        sum += baseline[i];
        if (i > 0)
            rangeSum += std::abs(baseline[i] - baseline[i - 1]);
    }
    ChartLimits limits;
    limits.runs = int(baseline.size());
    limits.centre = double(sum / baseline.size());
    limits.averageMovingRange = double(rangeSum / (baseline.size() - 1));
    return limits;
}

double cpkUpper(double centre, double sigma, double upperLimit)
{
    return (upperLimit - centre) / (3.0 * sigma);
}

Capability upperCapability(const ChartLimits& limits, double upperLimit)
{
    Capability capability;
    capability.runs = limits.runs;
    if (limits.runs >= kMinimumCapabilityRuns && limits.sigma() > 0)
        capability.cpk = cpkUpper(limits.centre, limits.sigma(), upperLimit);
    return capability;
}

} // namespace kv3::spc

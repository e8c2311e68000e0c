// SPDX-License-Identifier: GPL-3.0-or-later
// The individuals and moving-range chart of one reading: its limits from a baseline of
// values, and the capability of the readings against a one-sided upper limit (a reply
// time's "at most"). Pure functions over plain values; the station's file and the
// line's server hand them the same series.
// Errors: none thrown; too few values give no limits, and too few runs no Cpk.
#pragma once

#include <QList>
#include <optional>

namespace kv3::spc {

// The individuals chart's limits lie 2.66 average moving ranges from the centre (3 / d2
// for ranges of two, d2 = 1.128); the moving range's upper limit is 3.267 of it (D4).
inline constexpr double kE2 = 2.66;
inline constexpr double kD4 = 3.267;
// Below so many runs in the baseline the Cpk is "not enough runs": a moving range over
// fewer values estimates the spread too loosely to judge a process by.
inline constexpr int kMinimumCapabilityRuns = 30;

// The limits a baseline gives, kept as they were computed: the chart is drawn against
// them until the engineer chooses another baseline.
struct ChartLimits
{
    double centre = 0;
    double averageMovingRange = 0;
    int runs = 0; // how many values the baseline held

    double upper() const { return centre + kE2 * averageMovingRange; }
    double lower() const { return centre - kE2 * averageMovingRange; }
    // The process's spread as the moving range estimates it (MR̄ / d2).
    double sigma() const { return averageMovingRange * kE2 / 3.0; }
    double movingRangeUpper() const { return kD4 * averageMovingRange; }

    bool operator==(const ChartLimits&) const = default;
};

// The moving ranges |x[i] - x[i-1]| of a series: one fewer than its values.
QList<double> movingRanges(const QList<double>& values);

// The limits of a baseline: its mean as the centre, its average moving range. None for
// fewer than two values (no moving range).
std::optional<ChartLimits> individualsLimits(const QList<double>& baseline);

// Cpk against an upper limit: (limit - centre) / (3 sigma). None ("not enough runs")
// below kMinimumCapabilityRuns, or where the baseline shows no spread at all.
struct Capability
{
    std::optional<double> cpk;
    int runs = 0;
    // A chart with an open signal is not in control: its spread and centre are not the
    // process's, so no Cpk is given for it (it would promise what the runs do not keep).
    bool notInControl = false;
};
double cpkUpper(double centre, double sigma, double upperLimit);
Capability upperCapability(const ChartLimits& limits, double upperLimit);

} // namespace kv3::spc

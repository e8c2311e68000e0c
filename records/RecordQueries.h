// SPDX-License-Identifier: GPL-3.0-or-later
// What the history, the exports and the records window ask of the records (RecordSource
// answers), and the answers.
#pragma once

#include "Record.h"
#include "StoreError.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace kv3 {

// Which runs: every field left empty matches every run. Texts are matched exactly.
struct RunFilter
{
    QString serial;
    QString station;
    QString test;
    QString outcome; // an outcome's name, or "unfinished"
    // A line's name: a plant's server holds the runs of several lines, each with its
    // line's name. A station's file holds no line's name, so no run there matches one.
    QString line;
    // A mode's name ("production", "demo"). The yield and the Pareto chart count runs
    // of one mode only, production unless demo is asked for: demo runs on the simulated
    // terminal say nothing of the units.
    QString mode;
    // Dates as the station's own calendar had them when the run started; inclusive.
    std::optional<QDate> since;
    std::optional<QDate> until;
    int limit = 0; // at most so many runs, counted in the order asked for; 0: all
    // Only finished runs not yet on the line's server (the outbox's backlog).
    bool unsentOnly = false;
};

enum class RunOrder
{
    NewestFirst,
    OldestFirst,
};

// First-pass yield: of the units whose first finished run fell on a day, how many
// passed it. Runs without a serial are left out (no unit to count), and so are runs the
// operator stopped and runs of a station that was not ready (neither tested the unit);
// the filter's outcome is ignored, its dates pick the days, its mode as RunFilter::mode
// says.
struct DayYield
{
    QDate day;
    int units = 0;
    int passedFirstTime = 0;

    double yield() const { return units > 0 ? double(passedFirstTime) / units : 0.0; }
    bool operator==(const DayYield&) const = default;
};

// The same per station: each unit counts at the station of its first finished run.
struct StationYield
{
    QString station;
    int units = 0;
    int passedFirstTime = 0;

    double yield() const { return units > 0 ? double(passedFirstTime) / units : 0.0; }
    bool operator==(const StationYield&) const = default;
};

// The steps that failed or ended in an error split by the measurement that failed its
// limit (the Pareto's stacks): a step counts once for each of its readings that failed,
// and once with an empty measurement when none did (no reply, an error). The most
// frequent first (ties by step, then measurement). Runs the operator stopped are left
// out. The filter's outcome is ignored.
struct MeasurementFailures
{
    QString step;
    QString measurement; // its key (measurementKey()); empty: no limit failed
    int failures = 0;

    bool operator==(const MeasurementFailures&) const = default;
};

// The first-pass yield per test profile: each unit counts under the profile of its
// first finished run (an empty name: no profile was in force). In order of the name.
struct ProfileYield
{
    QString profile;
    int units = 0;
    int passedFirstTime = 0;

    double yield() const { return units > 0 ? double(passedFirstTime) / units : 0.0; }
    bool operator==(const ProfileYield&) const = default;
};

// The reply times of each reader (the step that measured them, by its catalog name)
// per day of the runs, as the station's calendar had it: how many, the median and the
// 95th percentile, interpolated between the two nearest values as PostgreSQL's
// percentile_cont does. By reader, then day. The filter's outcome is ignored (a
// failed run's reply was still a reply), its mode as RunFilter::mode says.
struct ReplyTimes
{
    QString reader;
    QDate day;
    int replies = 0;
    double medianMs = 0;
    double p95Ms = 0;

    bool operator==(const ReplyTimes&) const = default;
};

// One numeric reading of a run, for the control charts: which run (its id and the
// unit's serial, so a person can open it), when it started, and the value.
struct ReadingPoint
{
    QUuid run;
    QString serial;
    qint64 startMs = 0; // since the epoch
    double value = 0;

    bool operator==(const ReadingPoint&) const = default;
};

// The periods of the station's calendar that the p-chart counts failing runs by.
enum class Period
{
    Day,
    Hour,
};

// The finished runs of one station and test in one day or hour of the station's
// calendar, and how many of them did not pass (failed, or ended in an error), for the
// p-chart. Runs the operator stopped and runs of a station that was not ready are left
// out, as in the yield (neither tested the unit); production runs where the filter names
// no mode; the filter's outcome is ignored. By station, test, then period; periods
// without runs are not listed.
struct PeriodFailures
{
    QString station;
    QString test;
    QDate day;
    int hour = -1; // 0 to 23 per hour; -1 per day
    int runs = 0;
    int failed = 0;

    bool operator==(const PeriodFailures&) const = default;
};

// A run that a period of the p-chart counted as failing: which run (its id and the
// unit's serial, so a person can open it) and when it started.
struct FailingRun
{
    QUuid run;
    QString serial;
    qint64 startMs = 0; // since the epoch

    bool operator==(const FailingRun&) const = default;
};

} // namespace kv3

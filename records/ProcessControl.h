// SPDX-License-Identifier: GPL-3.0-or-later
// The control chart of one station's reader and numeric reading, as the runner, the
// records window and the line's server show it: the baseline the engineer chose and the
// limits it gave (kept with the station, never recomputed from later runs), the points,
// the run rules' signals with their runs, and the capability against the profile's
// limit. The figures come from IndividualsChart and RunRules; the runs from any
// RecordSource.
// Errors: a fault of the source comes back as a StoreError value; nothing throws.
#pragma once

#include "IndividualsChart.h"
#include "RecordSource.h"
#include "RunRules.h"
#include "TestCatalog.h"

#include <QDate>
#include <QSettings>
#include <optional>

namespace kv3 {

// The readings a chart is drawn for: each step's readings that are numbers a profile
// limits with "at most" (the readers' reply times), from the catalog.
struct ChartedReading
{
    QString step;
    const Reading* reading = nullptr;
};
QList<ChartedReading> chartedReadings();

// How the engineer chooses the runs the limits come from: the first N production runs,
// a date range (the station's calendar, inclusive), or the 30 days before a given day.
struct BaselineChoice
{
    enum class Kind
    {
        FirstRuns,
        DateRange,
        Last30Days,
    };
    Kind kind = Kind::FirstRuns;
    int runs = 30;      // FirstRuns
    QDate since, until; // DateRange; Last30Days: the 30 days up to the day before "today"

    // "first:30", "dates:2027-01-01..2027-01-10", "last-30-days" (the settings' and the
    // command line's form; last-30-days is kept as the dates it gave).
    QString text() const;
    // The form text() gives, with today for "last-30-days"; none for anything else.
    static std::optional<BaselineChoice> fromText(QStringView text, const QDate& today);
};
inline constexpr int kDefaultBaselineRuns = 30;

// A baseline as it is kept: how it was chosen and what it gave.
struct KeptBaseline
{
    BaselineChoice choice;
    spc::ChartLimits limits;
    // Not kept yet: the first runs while there are fewer than the choice asks for.
    bool provisional = false;
};

// The limits of a baseline over the series filter picks (a station's production runs).
// None where the baseline holds fewer than two runs.
StoreResult<std::optional<KeptBaseline>> computeBaseline(RecordSource& source, const RunFilter& series,
                                                         const ChartedReading& reading,
                                                         const BaselineChoice& choice);

// The station's baselines, kept in its settings under "control/": one per station,
// step and reading key.
std::optional<KeptBaseline> keptBaseline(const QSettings& settings, const QString& station,
                                         const ChartedReading& reading);
void keepBaseline(QSettings& settings, const QString& station, const ChartedReading& reading,
                  const KeptBaseline& baseline);

// The run rules switched on in the settings ("control/rules", the rules' names); all of
// them where nothing is set.
spc::RuleSet ruleSetting(const QSettings& settings);

struct ChartSignal
{
    spc::Signal signal;
    QList<ReadingPoint> runs; // the runs it rests on
    // Still open: it rests on the newest run, so the pattern holds now.
    bool open = false;
};

struct ReadingChart
{
    QString station;
    ChartedReading reading;
    KeptBaseline baseline;
    QList<ReadingPoint> points;
    QList<ChartSignal> signals_{}; // named so because Qt's "signals" is a macro
    std::optional<double> profileLimit{};
    // Over every run of the chart: its mean and moving range against the profile's limit.
    spc::Capability capability{};

    int openSignals() const;
};

// The profile in force's upper limit of the reading (the settings' station/profile);
// none without a profile or a limit.
std::optional<double> profileLimitOf(const QSettings& settings, const ChartedReading& reading);

// What a chart is drawn of: a station's reading over the runs series picks (its
// station, mode and dates), against the baseline kept in the settings; where none is
// kept, or a new one is chosen, against the one computed, kept when keep is set and
// it holds the runs it asks for (else it is provisional).
struct ChartRequest
{
    QString station;
    ChartedReading reading;
    RunFilter series;
    std::optional<BaselineChoice> newBaseline;
    bool keep = true;
};
// None where the reading has fewer than two runs (no moving range, no limits).
StoreResult<std::optional<ReadingChart>> drawChart(RecordSource& source, QSettings& settings,
                                                   const ChartRequest& request);

// The chart of points against a kept baseline.
ReadingChart chartOf(const QString& station, const ChartedReading& reading, const KeptBaseline& baseline,
                     const QList<ReadingPoint>& points, spc::RuleSet rules,
                     std::optional<double> profileLimit);

} // namespace kv3

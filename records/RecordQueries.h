// SPDX-License-Identifier: GPL-3.0-or-later
// What the history, the exports and the records window ask of the records. Each query
// reads through a store's connection (on that store's thread) and reports a fault as a
// value.
#pragma once

#include "Record.h"
#include "StoreError.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

namespace kv3 {

class RecordStore;

struct SqlWhere;

// Which runs: every field left empty matches every run. Texts are matched exactly.
struct RunFilter
{
    QString serial;
    QString station;
    QString test;
    QString outcome; // an outcome's name, or "unfinished"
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

// The filter's conditions on the unit, station, test and mode of the runs r, the same
// on the station's file and on the line's server.
void addUnitConditions(SqlWhere& where, const RunFilter& filter);

// The filter the yield and the Pareto chart count by: the production runs where the
// filter names no mode.
RunFilter countedRuns(RunFilter filter);

enum class RunOrder
{
    NewestFirst,
    OldestFirst,
};

// The runs without their steps (a history, the window's list).
StoreResult<QList<TestRun>> findRuns(RecordStore& store, const RunFilter& filter,
                                     RunOrder order = RunOrder::NewestFirst);
// One run with its steps and their measurements; none when there is no such run.
StoreResult<std::optional<TestRun>> loadRun(RecordStore& store, const QUuid& id);
// Every run the filter matches, with its steps and measurements, in order, one at a
// time (so that an export of any size holds only a few hundred runs at once). visit
// returns false to stop early.
StoreStatus forEachRun(RecordStore& store, const RunFilter& filter, RunOrder order,
                       const std::function<bool(const TestRun&)>& visit);

// First-pass yield: of the units whose first finished run fell on a day, how many
// passed it. Runs without a serial are left out (no unit to count), and so are runs the
// operator stopped and runs of a station that was not ready (neither tested the unit);
// the filter's
// outcome is ignored, its dates pick the days, its mode as countedRuns says.
struct DayYield
{
    QDate day;
    int units = 0;
    int passedFirstTime = 0;

    double yield() const { return units > 0 ? double(passedFirstTime) / units : 0.0; }
    bool operator==(const DayYield&) const = default;
};
StoreResult<QList<DayYield>> firstPassYield(RecordStore& store, const RunFilter& filter);

// The same per station: each unit counts at the station of its first finished run.
struct StationYield
{
    QString station;
    int units = 0;
    int passedFirstTime = 0;

    double yield() const { return units > 0 ? double(passedFirstTime) / units : 0.0; }
    bool operator==(const StationYield&) const = default;
};
StoreResult<QList<StationYield>> yieldPerStation(RecordStore& store, const RunFilter& filter);

// Steps that failed or ended in an error, counted by step name, the most frequent
// first (ties by name); runs the operator stopped are left out. The filter's outcome is
// ignored.
struct StepFailures
{
    QString step;
    int failures = 0;

    bool operator==(const StepFailures&) const = default;
};
StoreResult<QList<StepFailures>> failingSteps(RecordStore& store, const RunFilter& filter);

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
StoreResult<QList<MeasurementFailures>> failingMeasurements(RecordStore& store, const RunFilter& filter);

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
StoreResult<QList<ProfileYield>> yieldPerProfile(RecordStore& store, const RunFilter& filter);

// The reply times of each reader (the step that measured them: rfid, ibutton, card)
// per day of the runs, as the station's calendar had it: how many, the median and the
// 95th percentile, interpolated between the two nearest values as PostgreSQL's
// percentile_cont does. By reader, then day. The filter's outcome is ignored (a
// failed run's reply was still a reply), its mode as countedRuns says.
struct ReplyTimes
{
    QString reader;
    QDate day;
    int replies = 0;
    double medianMs = 0;
    double p95Ms = 0;

    bool operator==(const ReplyTimes&) const = default;
};
StoreResult<QList<ReplyTimes>> replyTimes(RecordStore& store, const RunFilter& filter);

// What the station's file and the line's server ask alike of steps s, their runs r and
// measurements m: the failing measurements' query (its conditions on r in where, with
// "?" for the values), and which measurements are reply times.
QString failingMeasurementsSql(const QString& where);
inline const QString kReplyTimeCondition =
    QStringLiteral("m.name = 'reply' AND m.unit = 'ms' AND m.number IS NOT NULL");
// The fraction's percentile of values in ascending order, as percentile_cont has it;
// 0 for none.
double percentileOf(const QList<double>& ascending, double fraction);

// The stations that have records, in order.
StoreResult<QStringList> stations(RecordStore& store);

} // namespace kv3

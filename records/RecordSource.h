// SPDX-License-Identifier: GPL-3.0-or-later
// Where the records window and the exports read: a station's SQLite file or the line's
// PostgreSQL server, with the same questions and answers (SqlRecords asks both). A
// source belongs to the thread that opened it.
#pragma once

#include "RecordQueries.h"

#include <functional>
#include <memory>

namespace kv3 {

class RecordSource
{
public:
    virtual ~RecordSource() = default;

    // What is open, for the window's caption: the file, or the server's URI.
    virtual QString description() const = 0;
    // The runs without their steps (a history, the window's list).
    virtual StoreResult<QList<TestRun>> findRuns(const RunFilter& filter,
                                                 RunOrder order = RunOrder::NewestFirst) = 0;
    // One run with its steps and their measurements; none when there is no such run.
    virtual StoreResult<std::optional<TestRun>> loadRun(const QUuid& id) = 0;
    // Every run the filter matches, with its steps and measurements, in order, a page
    // at a time (so that an export of any size holds only a few hundred runs at once),
    // all as they stood when the walk began. visit returns false to stop early.
    virtual StoreStatus forEachRun(const RunFilter& filter, RunOrder order,
                                   const std::function<bool(const TestRun&)>& visit) = 0;
    virtual StoreResult<QList<DayYield>> firstPassYield(const RunFilter& filter) = 0;
    virtual StoreResult<QList<StationYield>> yieldPerStation(const RunFilter& filter) = 0;
    virtual StoreResult<QList<MeasurementFailures>> failingMeasurements(const RunFilter& filter) = 0;
    virtual StoreResult<QList<ProfileYield>> yieldPerProfile(const RunFilter& filter) = 0;
    virtual StoreResult<QList<ReplyTimes>> replyTimes(const RunFilter& filter) = 0;
    // The numeric reading name (with its unit) of the step called step, one point per
    // run the filter matches that gave it, oldest first (production runs where the filter
    // names no mode, as countedRuns says), the first filter.limit of them where it is set.
    virtual StoreResult<QList<ReadingPoint>> readingSeries(const RunFilter& filter, const QString& step,
                                                           const QString& name, const QString& unit) = 0;
    // The runs and failing runs per station, test and period (PeriodFailures).
    virtual StoreResult<QList<PeriodFailures>> failuresPerPeriod(const RunFilter& filter, Period period) = 0;
    // The runs that failuresPerPeriod counted as failed in one of its periods (its
    // station, test, day and hour), oldest first (runs of the same millisecond by their
    // id), the first limit of them.
    virtual StoreResult<QList<FailingRun>> failingRuns(const RunFilter& filter, const PeriodFailures& period,
                                                       int limit) = 0;
    // The stations that have records, in order.
    virtual StoreResult<QStringList> stations() = 0;
    // The lines whose runs the records hold (RunFilter::line), in order; none in a
    // station's file.
    virtual StoreResult<QStringList> lines() = 0;
};

// A station's record file, opened for reading (line/RecordSources.h also opens the
// line's server).
StoreResult<std::unique_ptr<RecordSource>> openRecordFile(const QString& path);

} // namespace kv3

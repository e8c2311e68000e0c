// SPDX-License-Identifier: GPL-3.0-or-later
// The record queries, written once for the station's SQLite file and the line's
// PostgreSQL server: each asks through a connection in its dialect and reports a fault
// as a value. What holds the connection (RecordStore, line/ServerRecords) says what is
// open.
#pragma once

#include "RecordSource.h"
#include "SqlConnection.h"
#include "SqlDialect.h"

namespace kv3 {

class SqlRecords : public RecordSource
{
public:
    // The connection must outlive this; it is used on its own thread only.
    SqlRecords(SqlConnection& connection, const SqlDialect& dialect) : m_sql(connection), m_dialect(dialect)
    {
    }

    StoreResult<QList<TestRun>> findRuns(const RunFilter& filter,
                                         RunOrder order = RunOrder::NewestFirst) override;
    StoreResult<std::optional<TestRun>> loadRun(const QUuid& id) override;
    StoreStatus forEachRun(const RunFilter& filter, RunOrder order,
                           const std::function<bool(const TestRun&)>& visit) override;
    StoreResult<QList<DayYield>> firstPassYield(const RunFilter& filter) override;
    StoreResult<QList<StationYield>> yieldPerStation(const RunFilter& filter) override;
    StoreResult<QList<MeasurementFailures>> failingMeasurements(const RunFilter& filter) override;
    StoreResult<QList<ProfileYield>> yieldPerProfile(const RunFilter& filter) override;
    StoreResult<QList<ReplyTimes>> replyTimes(const RunFilter& filter) override;
    StoreResult<QList<ReadingPoint>> readingSeries(const RunFilter& filter, const QString& step,
                                                   const QString& name, const QString& unit) override;
    StoreResult<QList<PeriodFailures>> failuresPerPeriod(const RunFilter& filter, Period period) override;
    StoreResult<QList<FailingRun>> failingRuns(const RunFilter& filter, const PeriodFailures& period,
                                               int limit) override;
    StoreResult<QStringList> stations() override;
    StoreResult<QStringList> lines() override;

private:
    // The series of the first runs (in the order they started) alone, or of all where runs is 0.
    StoreResult<QList<ReadingPoint>> readingSeriesOf(const RunFilter& filter, const QString& step,
                                                     const QString& name, const QString& unit, qint64 runs);
    // Whether the filter counts more than runs runs.
    StoreResult<bool> moreRunsThan(const RunFilter& filter, qint64 runs);
    // Runs read with their keys (keys[i] is runs[i]'s), to find their steps and the
    // next page.
    struct Page
    {
        QList<TestRun> runs;
        QVariantList keys;
    };

    StoreStatus exec(QSqlQuery& query, const QString& sql, const QVariantList& values);
    StoreStatus select(QSqlQuery& query, const QString& sql, const QVariantList& values);
    StoreResult<Page> page(const RunFilter& filter, RunOrder order, const TestRun* after,
                           const QVariant& afterKey, int limit);
    StoreStatus loadSteps(Page& page);
    // Units, and those that passed, of each unit's first finished run, per group (a
    // column of the first runs: day, station or profile).
    struct FirstRuns
    {
        QVariant group;
        int units = 0;
        int passed = 0;
    };
    StoreResult<QList<FirstRuns>> firstRunsBy(const RunFilter& filter, const QString& group);

    SqlConnection& m_sql;
    const SqlDialect& m_dialect;
};

} // namespace kv3

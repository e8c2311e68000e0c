// SPDX-License-Identifier: GPL-3.0-or-later
// The line's records as the server holds them, read through a viewer's (or any
// reader's) login: the same questions as a station's file answers (RecordSource).
#pragma once

#include "LineConnection.h"
#include "records/RecordSource.h"

namespace kv3 {

class ServerRecords : public RecordSource
{
public:
    static StoreResult<std::unique_ptr<ServerRecords>> open(const QString& uri,
                                                            const LineConnection::Options& options = {});

    QString description() const override;
    StoreResult<QList<TestRun>> findRuns(const RunFilter& filter, RunOrder order) override;
    StoreResult<std::optional<TestRun>> loadRun(const QUuid& id) override;
    StoreStatus forEachRun(const RunFilter& filter, RunOrder order,
                           const std::function<bool(const TestRun&)>& visit) override;
    StoreResult<QList<DayYield>> firstPassYield(const RunFilter& filter) override;
    StoreResult<QList<StationYield>> yieldPerStation(const RunFilter& filter) override;
    StoreResult<QList<MeasurementFailures>> failingMeasurements(const RunFilter& filter) override;
    StoreResult<QList<ProfileYield>> yieldPerProfile(const RunFilter& filter) override;
    StoreResult<QList<ReplyTimes>> replyTimes(const RunFilter& filter) override;
    StoreResult<QStringList> stations() override;

private:
    explicit ServerRecords(std::unique_ptr<LineConnection> connection) : m_connection(std::move(connection))
    {
    }

    StoreStatus exec(QSqlQuery& query, const QString& sql, const QVariantList& values);
    StoreStatus loadSteps(QList<TestRun>& runs);
    // Units, and those that passed, of each unit's first run, counted per group (day or station).
    StoreStatus firstRunsBy(const RunFilter& filter, const QString& group, QSqlQuery& query);
    StoreResult<QList<TestRun>> page(const RunFilter& filter, RunOrder order, const TestRun* after,
                                     int limit);

    std::unique_ptr<LineConnection> m_connection;
};

} // namespace kv3

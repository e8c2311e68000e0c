// SPDX-License-Identifier: GPL-3.0-or-later
// A record sink that also tells the station's heartbeat what the station is doing:
// testing from a run's start, idle from its end. Every piece goes on to the sink behind
// it unchanged.
#pragma once

#include "line/StationHeartbeat.h"
#include "records/RecordSink.h"

namespace kv3 {

class HeartbeatSink final : public RecordSink
{
public:
    HeartbeatSink(RecordSink& records, StationHeartbeat& heartbeat)
        : m_records(records), m_heartbeat(heartbeat)
    {
    }

    void beginRun(const TestRun& run) override;
    void addStep(const QUuid& run, int position, const TestStep& step) override;
    void finishRun(const QUuid& run, Outcome outcome, const QString& reason, qint64 durationMs) override;

private:
    RecordSink& m_records;
    StationHeartbeat& m_heartbeat;
};

} // namespace kv3

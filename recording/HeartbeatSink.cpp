// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeartbeatSink.h"

namespace kv3 {

void HeartbeatSink::beginRun(const TestRun& run)
{
    m_records.beginRun(run);
    m_heartbeat.tell(StationHeartbeat::State::Testing, run.start);
}

void HeartbeatSink::addStep(const QUuid& run, int position, const TestStep& step)
{
    m_records.addStep(run, position, step);
}

void HeartbeatSink::finishRun(const QUuid& run, Outcome outcome, const QString& reason, qint64 durationMs)
{
    m_records.finishRun(run, outcome, reason, durationMs);
    m_heartbeat.tell(StationHeartbeat::State::Idle, nowWithOffset());
}

} // namespace kv3

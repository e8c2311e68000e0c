// SPDX-License-Identifier: GPL-3.0-or-later
// Where a run's record goes as it is made. RecordWriter is the real one (a store on a
// thread of its own); a call hands the piece over and returns at once.
#pragma once

#include "Record.h"

namespace kv3 {

class RecordSink
{
public:
    virtual ~RecordSink() = default;
    // The run has begun: its header, without steps, unfinished.
    virtual void beginRun(const TestRun& run) = 0;
    // A step of the run has ended; position counts from 0.
    virtual void addStep(const QUuid& run, int position, const TestStep& step) = 0;
    // The run has ended.
    virtual void finishRun(const QUuid& run, Outcome outcome, const QString& reason, qint64 durationMs) = 0;
};

// Keeps nothing: where runs are not to be recorded.
class NoRecordSink final : public RecordSink
{
public:
    void beginRun(const TestRun&) override {}
    void addStep(const QUuid&, int, const TestStep&) override {}
    void finishRun(const QUuid&, Outcome, const QString&, qint64) override {}
};

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// Makes one run's record as the run goes and hands each piece to a sink as soon as it
// ends: the header when the run begins, each step when it ends, the outcome at the end.
// Used by the window and the station runner alike; it never throws and never waits.
#pragma once

#include "Record.h"
#include "RecordSink.h"
#include "base/Kv3Error.h"
#include "procedures/AutoSequence.h"

#include <QElapsedTimer>

namespace kv3 {

// Who runs the test, where, and with what.
struct RunIdentity
{
    QString serial;
    QString operatorName;
    QString station;
    QString version;
    RunMode mode = RunMode::Production;
};

class RunRecorder
{
public:
    // Begins the run now.
    RunRecorder(RecordSink& sink, const RunIdentity& who, const QString& test);
    // A run not finished by then (an exception went past it) ends as aborted.
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    const TestRun& run() const { return m_run; }

    // A step has ended now; it began when the step before it ended (or the run began).
    void stepEnded(TestStep step);
    // The automatic test's steps that have ended since the last call: call it from
    // AutoSequence::Host::stepDone.
    void autoProgress(const AutoRunResult& result);

    // The run has ended with its steps: pass when each of them passed, else fail with
    // their reasons.
    void finish();
    // The automatic test has ended (after its drawer, or stopped at a stop check).
    void finish(const AutoRunResult& result, int drawer);
    // The run ended otherwise: an error, a missing terminal or printer, or a stop. For an
    // error or a missing device, the step under way is recorded with it.
    void finish(Outcome outcome, const QString& reason);
    // The run ended on the error a test raised: not-ready when the terminal or a printer
    // was missing, else error; the step under way is recorded with it.
    void finish(const Kv3Error& error);

private:
    void end(Outcome outcome, const QString& reason);

    RecordSink& m_sink;
    TestRun m_run;
    QElapsedTimer m_clock;
    qint64 m_lastStepEndMs = 0;
    bool m_finished = false;
};

} // namespace kv3

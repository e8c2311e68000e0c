// SPDX-License-Identifier: GPL-3.0-or-later
// Makes one run's record as the run goes and hands each piece to a sink as soon as it
// ends: the header when the run begins, each step when it ends, the outcome at the end.
// Used by the window and the station runner alike; it never throws and never waits.
#pragma once

#include "ResultRecords.h"
#include "base/Kv3Error.h"
#include "procedures/AutoSequence.h"
#include "records/Record.h"
#include "records/RecordSink.h"
#include "records/TestProfile.h"

#include <QElapsedTimer>

namespace kv3 {

class Terminal;

// Who runs the test, where, and with what.
struct RunIdentity
{
    QString serial;
    QString operatorName;
    QString station;
    QString version;
    RunMode mode = RunMode::Production;
    // The terminal the tests open: a step that opened it keeps its port path and serial
    // number as the measurements terminal_port and terminal_serial, and where it has
    // neither, its node as terminal_node. None: not kept.
    const Terminal* terminal = nullptr;
    // The test profile in force: its name goes with the run, and the reader tests'
    // readings are judged by its limits. No name: none in force.
    TestProfile profile;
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
    // The profile the run's readings are judged by.
    const TestProfile& profile() const { return m_profile; }

    // A step has ended now; it began when the step before it ended (or the run began).
    // Returns it as recorded, with its judgment.
    JudgedStep stepEnded(JudgedStep step);
    void stepEnded(TestStep step);
    // The automatic test's steps that have ended since the last call: call it from
    // AutoSequence::Host::stepDone. Returns them as recorded. The drawer's step is
    // recorded once its job was accepted, with the drawer opened.
    QList<JudgedStep> autoProgress(const AutoRunResult& result, int drawer = 0);
    // The recorded step at index, with its judgment.
    JudgedStep judged(qsizetype index) const;

    // The run has ended with its steps: pass when each of them passed, else fail with
    // their reasons.
    void finish();
    // The automatic test has ended (after its drawer, or stopped at a stop check): pass
    // by the sequence's own rule, with every step within the profile's limits.
    void finish(const AutoRunResult& result, int drawer);
    // The run ended otherwise: an error, a missing terminal or printer, or a stop. For an
    // error or a missing device, the step under way is recorded with it.
    void finish(Outcome outcome, const QString& reason);
    // The run ended on the error a test raised: not-ready when its kind says the
    // terminal or a printer was not there for us, else error; the step under way is
    // recorded with it.
    void finish(const Kv3Error& error);

private:
    void end(Outcome outcome, const QString& reason);

    RecordSink& m_sink;
    TestRun m_run;
    QElapsedTimer m_clock;
    qint64 m_lastStepEndMs = 0;
    bool m_finished = false;
    const Terminal* m_terminal = nullptr;
    TestProfile m_profile;
    QList<JudgedStep> m_judgments; // of m_run.steps, each without its step
    int m_sessionsSeen = 0;        // the terminal's sessions when the last step ended
};

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the tests the command line names, one run at a time, on the procedures the
// window uses, and turns each run into a record with its pass or fail; each run also
// goes, step by step, into a test record for the records' sink.
#pragma once

#include "RunRecord.h"
#include "StationOptions.h"
#include "procedures/AutoLogOutput.h"
#include "recording/RunRecorder.h"

#include <QStringList>

namespace kv3 {
class Terminal;
class Prompt;
} // namespace kv3

namespace station {

class StationRunner
{
public:
    // The automatic test's log file goes to the current folder; each run's record goes to
    // records, made by who.
    StationRunner(const Options& options, kv3::Terminal& terminal, kv3::Prompt& prompt,
                  kv3::RecordSink& records, const kv3::RunIdentity& who);

    // One run, reported whatever ends it: an error (a missing terminal or printer, a log
    // that cannot be saved or printed) fails the run with the error in record.error and
    // whatever the steps before it found. Ctrl+C throws Interrupted.
    RunRecord runOnce();

private:
    // Runs the test as a recorded run; result gets the test's own fields, of the steps
    // that ran before an error too.
    void runTest(kv3::RunRecorder& run, QJsonObject& result);
    void runAuto(kv3::RunRecorder& run, QJsonObject& result);

    const Options& m_options;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
    kv3::RecordSink& m_records;
    kv3::RunIdentity m_who; // with the terminal it tests
    QStringList m_autoLog;  // every auto run's lines since the start, as the window keeps them
    kv3::AutoLogOutput m_autoLogOutput;
};

} // namespace station

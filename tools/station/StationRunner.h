// Runs the tests the command line names, one run at a time, on the procedures the
// window uses, and turns each run into a record with its pass or fail.
#pragma once

#include "RunRecord.h"
#include "StationOptions.h"
#include "procedures/AutoLogOutput.h"

#include <QStringList>

namespace kv3 {
struct AutoRunResult;
class Terminal;
class Prompt;
} // namespace kv3

namespace station {

class StationRunner
{
public:
    // The automatic test's log file goes to the current folder.
    StationRunner(const Options& options, kv3::Terminal& terminal, kv3::Prompt& prompt);

    // One run, reported whatever ends it: an error (a missing terminal or printer, a log
    // that cannot be saved or printed) fails the run with the error in record.error and
    // whatever the steps before it found. Ctrl+C throws Interrupted.
    RunRecord runOnce();

private:
    void runTest(RunRecord& record);
    void runAuto(RunRecord& record);
    void describeAuto(RunRecord& record, const kv3::AutoRunResult& run) const;

    const Options& m_options;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
    QStringList m_autoLog; // every auto run's lines since the start, as the window keeps them
    kv3::AutoLogOutput m_autoLogOutput;
};

} // namespace station

// Runs the tests the command line names, one run at a time, on the procedures the
// window uses, and turns each run into a record with its pass or fail.
#pragma once

#include "RunRecord.h"
#include "StationOptions.h"

#include <QStringList>

namespace kv3 {
class Terminal;
class Prompt;
} // namespace kv3

namespace station {

class StationRunner
{
public:
    StationRunner(const Options& options, kv3::Terminal& terminal, kv3::Prompt& prompt)
        : m_options(options), m_terminal(terminal), m_prompt(prompt)
    {
    }

    // One run. A missing terminal or printer throws Kv3Error; Ctrl+C throws Interrupted.
    RunRecord runOnce();

private:
    void runTest(RunRecord& record);
    void runAuto(RunRecord& record);

    const Options& m_options;
    kv3::Terminal& m_terminal;
    kv3::Prompt& m_prompt;
    QStringList m_autoLog; // every auto run's lines since the start, as the window keeps them
};

} // namespace station

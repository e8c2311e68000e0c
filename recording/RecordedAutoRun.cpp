// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordedAutoRun.h"

#include "base/Kv3Error.h"

namespace kv3 {

RecordedAutoRun::RecordedAutoRun(RunRecorder& run, AutoSequence::Steps steps, AutoSequence::Host& host,
                                 std::function<int()> drawer, StepRecorded recorded)
    : m_run(run), m_host(host), m_drawer(std::move(drawer)), m_recorded(std::move(recorded)),
      m_sequence(std::move(steps), *this)
{
}

AutoRunResult RecordedAutoRun::run()
{
    try {
        const AutoRunResult result = m_sequence.run();
        m_run.finish(result, m_drawer());
        return result;
    } catch (const Kv3Error& error) {
        const AutoRunResult& progress = m_sequence.progress();
        m_run.autoProgress(progress, m_drawer());
        // After the drawer, with all its steps recorded, the run's reason names the part
        // that failed: the log's printer or its save.
        if (progress.logPart == AutoRunResult::LogPart::None)
            m_run.finish(error);
        else
            m_run.finish(Kv3Error(
                (progress.logPart == AutoRunResult::LogPart::Printer ? kLogPrinterFailed : kLogSaveFailed) +
                    error.message(),
                error.kind()));
        throw;
    }
}

void RecordedAutoRun::stepDone(const AutoRunResult& run)
{
    for (const JudgedStep& step : m_run.autoProgress(run, m_drawer())) {
        if (m_recorded)
            m_recorded(step);
    }
    m_host.stepDone(run);
}

} // namespace kv3

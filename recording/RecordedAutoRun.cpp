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
        m_run.autoProgress(m_sequence.progress());
        m_run.finish(error);
        throw;
    }
}

void RecordedAutoRun::stepDone(const AutoRunResult& run)
{
    for (const JudgedStep& step : m_run.autoProgress(run)) {
        if (m_recorded)
            m_recorded(step);
    }
    m_host.stepDone(run);
}

} // namespace kv3

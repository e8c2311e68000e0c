// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunRecorder.h"

#include "link/Terminal.h"
#include "records/RecordedText.h"
#include "records/TestCatalog.h"

#include <algorithm>

namespace kv3 {

RunRecorder::RunRecorder(RecordSink& sink, const RunIdentity& who, const QString& test)
    : m_sink(sink), m_terminal(who.terminal), m_profile(who.profile),
      m_sessionsSeen(who.terminal ? who.terminal->sessionsOpened() : 0)
{
    m_run.id = QUuid::createUuid();
    m_run.serial = who.serial;
    m_run.operatorName = who.operatorName;
    m_run.station = who.station;
    m_run.version = who.version;
    m_run.mode = who.mode;
    m_run.test = test;
    m_run.profile = who.profile.name;
    m_run.start = nowWithOffset();
    m_clock.start();
    m_sink.beginRun(m_run);
}

RunRecorder::~RunRecorder()
{
    if (!m_finished)
        end(Outcome::Aborted, reason::interrupted().english());
}

JudgedStep RunRecorder::stepEnded(JudgedStep judged)
{
    TestStep& step = judged.step;
    const qint64 now = m_clock.elapsed();
    step.start = m_run.start.addMSecs(m_lastStepEndMs);
    step.durationMs = now - m_lastStepEndMs;
    m_lastStepEndMs = now;
    if (m_terminal && m_terminal->sessionsOpened() != m_sessionsSeen) {
        m_sessionsSeen = m_terminal->sessionsOpened();
        const TerminalPlace& place = m_terminal->lastUsed();
        const auto add = [&step](const QString& name, const QString& value) {
            Measurement measurement;
            measurement.name = name;
            measurement.value = value;
            step.measurements.append(measurement);
        };
        add(reading::kTerminalPort, place.portPath);
        add(reading::kTerminalSerial, place.serialNumber);
        // A terminal that tells neither where it is nor which it is (a uhid device
        // without phys or uniq) is told apart by its node alone.
        if (place.portPath.isEmpty() && place.serialNumber.isEmpty())
            add(reading::kTerminalNode, place.node);
    }
    m_sink.addStep(m_run.id, int(m_run.steps.size()), step);
    m_run.steps.append(step);
    m_judgments.append({{}, judged.failedAt, judged.byLimit});
    return judged;
}

void RunRecorder::stepEnded(TestStep step)
{
    stepEnded(judgedStep(std::move(step)));
}

JudgedStep RunRecorder::judged(qsizetype index) const
{
    JudgedStep step = m_judgments.at(index);
    step.step = m_run.steps.at(index);
    return step;
}

QList<JudgedStep> RunRecorder::autoProgress(const AutoRunResult& result, int drawer)
{
    // The sequence fills in its readers' results in order; the drawer comes after them.
    const qsizetype readers = result.readers.size();
    QList<JudgedStep> recorded;
    for (qsizetype i = m_run.steps.size(); i < readers; ++i) {
        if (i + 1 == readers && result.cutShort) {
            // Cut short by the operator: what the reader read or missed says nothing of it.
            TestStep aborted;
            aborted.name = result.readers[i].test;
            aborted.outcome = Outcome::Aborted;
            aborted.reason = reason::stoppedByOperator().english();
            recorded += stepEnded(judgedStep(std::move(aborted)));
        } else
            recorded += stepEnded(judgedStep(result.readers[i], m_profile));
    }
    if (result.drawerSent && m_run.steps.size() == readers)
        recorded += stepEnded(judgedStep(drawerStep(drawer)));
    return recorded;
}

void RunRecorder::finish()
{
    const bool passed = !m_run.steps.isEmpty() &&
                        std::all_of(m_run.steps.cbegin(), m_run.steps.cend(),
                                    [](const TestStep& step) { return step.outcome == Outcome::Pass; });
    end(passed ? Outcome::Pass : Outcome::Fail, failureReasons(m_run));
}

void RunRecorder::finish(const AutoRunResult& result, int drawer)
{
    autoProgress(result, drawer);
    if (result.stopped) {
        end(Outcome::Aborted, reason::stoppedByOperator().english());
        return;
    }
    // The sequence's own rule decides, and the limits of the steps' readings; the steps
    // give the reasons.
    const bool withinLimits = std::all_of(m_run.steps.cbegin(), m_run.steps.cend(),
                                          [](const TestStep& step) { return step.outcome == Outcome::Pass; });
    if (result.passed() && withinLimits) {
        end(Outcome::Pass, {});
        return;
    }
    end(Outcome::Fail, failureReasons(m_run));
}

void RunRecorder::finish(Outcome outcome, const QString& reason)
{
    const QStringList steps = stepsOf(m_run.test);
    if ((outcome == Outcome::Error || outcome == Outcome::NotReady) && m_run.steps.size() < steps.size()) {
        TestStep step;
        step.name = steps[m_run.steps.size()];
        step.outcome = outcome;
        step.reason = reason;
        stepEnded(std::move(step));
    }
    end(outcome, reason);
}

void RunRecorder::finish(const Kv3Error& error)
{
    finish(error.kind() == ErrorKind::NotReady ? Outcome::NotReady : Outcome::Error, error.message());
}

void RunRecorder::end(Outcome outcome, const QString& reason)
{
    if (m_finished)
        return;
    m_finished = true;
    m_run.outcome = outcome;
    m_run.reason = reason;
    m_run.durationMs = m_clock.elapsed();
    m_sink.finishRun(m_run.id, outcome, reason, m_run.durationMs);
}

} // namespace kv3

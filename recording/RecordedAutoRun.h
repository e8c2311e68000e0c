// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic test as one recorded run, the same from the window and the station
// runner: each of its steps is recorded as soon as the sequence has its result, the
// drawer's when it was sent, and the run ends by the sequence's own rule.
#pragma once

#include "RunRecorder.h"
#include "procedures/AutoSequence.h"

#include <functional>

namespace kv3 {

// How a run's reason begins when the log's end failed after the drawer's accepted job:
// at the printer the log goes to, or at its save.
inline const QString kLogPrinterFailed = QStringLiteral("print: ");
inline const QString kLogSaveFailed = QStringLiteral("save: ");

class RecordedAutoRun : private AutoSequence::Host
{
public:
    // Each reader's step as it was recorded and judged.
    using StepRecorded = std::function<void(const JudgedStep&)>;

    // run is a run of kAutoTest; host keeps the log and shows the results as the
    // sequence goes; drawer tells, at the end, which drawer the sequence's last step
    // opened (the window's choice may change while the run goes); recorded, where
    // given, hears of each reader's step as soon as it is recorded, before host does.
    RecordedAutoRun(RunRecorder& run, AutoSequence::Steps steps, AutoSequence::Host& host,
                    std::function<int()> drawer, StepRecorded recorded = {});

    // Runs the sequence once. A Kv3Error that ends it ends the run by its kind, after the
    // steps that ended before it, and goes on to the caller.
    AutoRunResult run();
    // The sequence so far: after an error, the steps that ran before it.
    const AutoRunResult& progress() const { return m_sequence.progress(); }

private:
    void appendLogLines(const QStringList& lines) override { m_host.appendLogLines(lines); }
    void stepDone(const AutoRunResult& run) override;
    bool stopRequested() override { return m_host.stopRequested(); }
    bool stepCutShort() override { return m_host.stepCutShort(); }
    void requirePrinter() override { m_host.requirePrinter(); }
    bool finish() override { return m_host.finish(); }

    RunRecorder& m_run;
    AutoSequence::Host& m_host;
    std::function<int()> m_drawer;
    StepRecorded m_recorded;
    AutoSequence m_sequence;
};

} // namespace kv3

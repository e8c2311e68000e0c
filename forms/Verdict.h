// SPDX-License-Identifier: GPL-3.0-or-later
// A test's verdict as the operator reads it on the page shown: passed, or failed
// at a step. It reads the judgment the recorder made of the steps (JudgedStep) and
// names them by the catalog's captions; it judges nothing itself.
#pragma once

#include "recording/ResultRecords.h"
#include "recording/RunRecorder.h"

#include <QMetaType>
#include <QString>

namespace kv3 {

struct Verdict
{
    bool passed = false;
    QString failingStep; // empty on a pass
    // Why, where a reading failed its profile's limit: the step's reasons, translated.
    QString detail;

    static Verdict pass() { return {true, {}, {}}; }
    static Verdict failedAt(const QString& step, const QString& detail = {}) { return {false, step, detail}; }
    bool operator==(const Verdict&) const = default;
};

// A recorded step's verdict: failed at the reading where it failed first ("磁轨2",
// "RFID应答时间", ...), with the step's reasons as the detail where a limit failed it,
// or at the step itself.
Verdict verdictOf(const JudgedStep& step);
// The automatic run's verdict once it has ended (a stopped run has none: see
// AutoTestPage): failed at its first step that did not pass; a run that ended before
// its drawer fails at the step it did not reach.
Verdict verdictOf(const RunRecorder& run);
// The step an error ended a run in: the step under way as the recorder recorded it,
// else the step not reached; after the automatic run's drawer, the log's printer
// ("打印") or its save ("保存").
QString stepAfter(const RunRecorder& run);

} // namespace kv3

Q_DECLARE_METATYPE(kv3::Verdict)

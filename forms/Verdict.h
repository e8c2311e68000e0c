// A test's verdict as the operator reads it beside the serial field: passed, or failed
// at a step. The steps are named by the captions the window gives them.
#pragma once

#include "procedures/AutoSequence.h"
#include "procedures/Results.h"
#include "records/TestCatalog.h"
#include "records/TestProfile.h"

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

// A reader test's verdict, its readings judged by the profile in force (none: no
// limits): a reading outside its limit fails at that measurement ("RFID卡号", "磁轨2",
// "RFID应答时间", ...), with the step's reasons as the detail.
Verdict verdictOf(const RfidResult& result, const TestProfile& profile = {});
Verdict verdictOf(const IbuttonResult& result, const TestProfile& profile = {});
// Fails at the first track not read.
Verdict verdictOf(const CardResult& result, const TestProfile& profile = {});
// Fails at the first step that did not pass; a run that ended before its drawer fails
// at the drawer. (A stopped run has no verdict: see AutoTestPage.)
Verdict verdictOf(const AutoRunResult& run, const TestProfile& profile = {});
// The step an error ended a run in, given the steps that ran before it: after the
// drawer only the log's print is left.
QString stepAfter(const AutoRunResult& progress);

} // namespace kv3

Q_DECLARE_METATYPE(kv3::Verdict)

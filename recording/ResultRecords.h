// SPDX-License-Identifier: GPL-3.0-or-later
// What the procedures return, as steps of a test record. Whether a reader's step passed
// is first its result's own rule (ReaderResult::passed), then the profile's limits.
#pragma once

#include "procedures/Results.h"
#include "records/TestCatalog.h"
#include "records/TestProfile.h"

namespace kv3 {

// A step as its result and the test profile judged it, once: the recorder records the
// step, and the window's verdict, counters and captions read the judgment.
struct JudgedStep
{
    TestStep step;
    // Where it failed first, by reading key: the first track not read ("track2") or the
    // first reading outside its limit ("reply_ms"); empty for the step as a whole (no
    // card, no reply, an error); none when it passed.
    std::optional<QString> failedAt;
    // It failed on a limit alone (its result passed): step.reason says which and why.
    bool byLimit = false;

    bool passed() const { return !failedAt.has_value(); }
};

// A step with the result's outcome, reason and measurements; start and duration are
// the caller's to fill in. Each measurement the profile has a limit for carries that
// limit and its verdict; the step passes only when the result passed and every
// checked measurement passed, and its reason names each one that failed (in English,
// see RecordedText.h).
JudgedStep judgedStep(const ReaderResult& result, const TestProfile& profile = {});
// A step with no readings to judge: passed, or failed as a whole, as its outcome says.
JudgedStep judgedStep(TestStep step);
// The step alone.
TestStep readerStep(const ReaderResult& result, const TestProfile& profile = {});
// The same of a reader's own result (RfidResult, ...), through its reading().
template <class Result>
requires requires(const Result& result)
{
    result.reading();
}
JudgedStep judgedStep(const Result& result, const TestProfile& profile = {})
{
    return judgedStep(result.reading(), profile);
}
template <class Result>
requires requires(const Result& result)
{
    result.reading();
}
TestStep readerStep(const Result& result, const TestProfile& profile = {})
{
    return readerStep(result.reading(), profile);
}
// The first measurement of the step that failed its limit; none when none did.
const Measurement* firstFailedLimit(const TestStep& step);
TestStep drawerStep(int drawer);
TestStep cutStep(const QString& cut); // "full" or "half"
// The picture as the operator named it, and the cut made before it ("full" or "half").
TestStep pictureStep(const QString& file, const QString& cut);
TestStep displayStep(const QString& text);

// "reply": the answer time of the reply a reader test credited (the result's
// replyMs), from the write of the request it answers to its reading.
Measurement replyTime(double ms);

// Why a run's steps did not pass, joined with "; ": each failed step's reason, after its
// name where the test has several steps ("rfid: no card read; card: track 1 not read").
QString failureReasons(const TestRun& run);

} // namespace kv3

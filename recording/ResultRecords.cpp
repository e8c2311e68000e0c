// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultRecords.h"

#include "records/ProfileLimits.h"
#include "records/RecordedText.h"

namespace kv3 {

namespace {

// The step of a reader's result, its readings judged by the profile's limits: failed
// when the result did not pass (for reason, first, at failedPart) or a reading failed
// its limit (for the limit's reason, in the readings' order).
JudgedStep judgedByLimits(const QString& name, bool passed, const QString& reason, const QString& failedPart,
                          QList<Measurement> measurements, const TestProfile& profile)
{
    JudgedStep judged;
    QStringList reasons;
    if (!passed) {
        reasons += reason;
        judged.failedAt = failedPart;
    }
    for (Measurement& measurement : measurements) {
        const QString key = measurementKey(measurement);
        const std::optional<Limit> limit = limitOf(profile, name, key);
        if (limit && !limit->judge(measurement)) {
            reasons += limit->reason(measurement).english();
            if (!judged.failedAt) {
                judged.failedAt = key;
                judged.byLimit = true;
            }
        }
    }
    judged.step.name = name;
    judged.step.outcome = reasons.isEmpty() ? Outcome::Pass : Outcome::Fail;
    judged.step.reason = reasons.join(QStringLiteral("; "));
    judged.step.measurements = std::move(measurements);
    return judged;
}

TestStep plainStep(const QString& name, bool passed, const QString& reason, QList<Measurement> measurements)
{
    TestStep step;
    step.name = name;
    step.outcome = passed ? Outcome::Pass : Outcome::Fail;
    if (!passed)
        step.reason = reason;
    step.measurements = std::move(measurements);
    return step;
}

TestStep done(const QString& name, Measurement measurement)
{
    return plainStep(name, true, {}, {std::move(measurement)});
}

} // namespace

JudgedStep judgedStep(const ReaderResult& result, const TestProfile& profile)
{
    return judgedByLimits(result.test, result.passed, result.failure.english(), result.failedAt,
                          result.readings, profile);
}

JudgedStep judgedStep(TestStep step)
{
    JudgedStep judged{std::move(step), std::nullopt, false};
    if (judged.step.outcome != Outcome::Pass)
        judged.failedAt = QString();
    return judged;
}

TestStep readerStep(const ReaderResult& result, const TestProfile& profile)
{
    return judgedStep(result, profile).step;
}

const Measurement* firstFailedLimit(const TestStep& step)
{
    for (const Measurement& measurement : step.measurements) {
        if (measurement.verdict == LimitVerdict::Fail)
            return &measurement;
    }
    return nullptr;
}

TestStep drawerStep(int drawer)
{
    return done(step::kDrawer, numberReading(reading::kDrawer, drawer));
}

TestStep cutStep(const QString& cut)
{
    return done(step::kCut, textReading(reading::kCut, cut));
}

TestStep pictureStep(const QString& file, const QString& cut)
{
    TestStep step = done(step::kPicture, textReading(reading::kPicture, file));
    step.measurements += textReading(reading::kCut, cut);
    return step;
}

TestStep displayStep(const QString& shown)
{
    return done(step::kDisplay, textReading(reading::kText, shown));
}

Measurement replyTime(double ms)
{
    return numberReading(reading::kReply, ms);
}

QString failureReasons(const TestRun& run)
{
    const bool named = stepsOf(run.test).size() > 1;
    QStringList reasons;
    for (const TestStep& step : run.steps) {
        if (step.outcome == Outcome::Fail)
            reasons += named ? step.name + QStringLiteral(": ") + step.reason : step.reason;
    }
    return reasons.join(QStringLiteral("; "));
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultRecords.h"

#include "records/ProfileLimits.h"
#include "records/RecordedText.h"

namespace kv3 {

namespace {

Measurement text(const QString& name, const QString& value)
{
    Measurement measurement;
    measurement.name = name;
    measurement.value = value;
    return measurement;
}

Measurement number(const QString& name, double value, const QString& unit = {})
{
    Measurement measurement;
    measurement.name = name;
    measurement.value = QString::number(value, 'g', 15);
    measurement.number = value;
    measurement.unit = unit;
    return measurement;
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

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

QString failureReason(const RfidResult& result)
{
    return result.label == kFailResult ? reason::noCardFound().english() : reason::noCardRead().english();
}

QString failureReason(const CardResult& result)
{
    QStringList missing;
    for (int i = 0; i < 3; ++i) {
        if (!result.trackRead(i))
            missing += QString::number(i + 1);
    }
    return reason::tracksNotRead(missing.join(QStringLiteral(", "))).english();
}

QString failureReason(const IbuttonResult&)
{
    return reason::noReply().english();
}

JudgedStep judgedStep(const RfidResult& result, const TestProfile& profile)
{
    QList<Measurement> measurements;
    if (result.number) {
        measurements +=
            text(reading::kCard, hex(QByteArray(reinterpret_cast<const char*>(result.bytes.data()), 4)));
        measurements += number(reading::kNumber, *result.number);
    }
    measurements += number(reading::kRequests, result.requests);
    measurements += number(reading::kReplies, result.replies);
    if (result.replyMs)
        measurements += replyTime(*result.replyMs);
    return judgedByLimits(step::kRfid, result.passed(), failureReason(result), {}, measurements, profile);
}

JudgedStep judgedStep(const CardResult& result, const TestProfile& profile)
{
    QList<Measurement> measurements;
    QString firstNotRead;
    for (int i = 0; i < 3; ++i) {
        if (result.trackRead(i))
            measurements += text(reading::track(i), result.tracks[i]);
        else if (firstNotRead.isEmpty())
            firstNotRead = reading::track(i);
    }
    measurements += number(reading::kReplies, result.replies);
    if (result.replyMs)
        measurements += replyTime(*result.replyMs);
    return judgedByLimits(step::kCard, result.passed(), failureReason(result), firstNotRead, measurements,
                          profile);
}

JudgedStep judgedStep(const IbuttonResult& result, const TestProfile& profile)
{
    QList<Measurement> measurements;
    if (result.replies > 0)
        measurements += text(reading::kKey, hex(result.key));
    measurements += number(reading::kReplies, result.replies);
    if (result.replyMs)
        measurements += replyTime(*result.replyMs);
    return judgedByLimits(step::kIbutton, result.passed(), failureReason(result), {}, measurements, profile);
}

JudgedStep judgedStep(TestStep step)
{
    JudgedStep judged{std::move(step), std::nullopt, false};
    if (judged.step.outcome != Outcome::Pass)
        judged.failedAt = QString();
    return judged;
}

TestStep rfidStep(const RfidResult& result, const TestProfile& profile)
{
    return judgedStep(result, profile).step;
}

TestStep cardStep(const CardResult& result, const TestProfile& profile)
{
    return judgedStep(result, profile).step;
}

TestStep ibuttonStep(const IbuttonResult& result, const TestProfile& profile)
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
    return done(step::kDrawer, number(reading::kDrawer, drawer));
}

TestStep cutStep(const QString& cut)
{
    return done(step::kCut, text(reading::kCut, cut));
}

TestStep pictureStep(const QString& file, const QString& cut)
{
    TestStep step = done(step::kPicture, text(reading::kPicture, file));
    step.measurements += text(reading::kCut, cut);
    return step;
}

TestStep displayStep(const QString& shown)
{
    return done(step::kDisplay, text(reading::kText, shown));
}

Measurement replyTime(double ms)
{
    return number(reading::kReply, ms, findReading(reading::kReply)->unit);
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

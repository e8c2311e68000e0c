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
// when the result did not pass (for reason, first) or a reading failed its limit (for
// the limit's reason, in the readings' order).
TestStep judgedByLimits(const QString& name, bool passed, const QString& reason,
                        QList<Measurement> measurements, const TestProfile& profile)
{
    QStringList reasons;
    if (!passed)
        reasons += reason;
    for (Measurement& measurement : measurements) {
        const std::optional<Limit> limit = limitOf(profile, name, measurementKey(measurement));
        if (limit && !limit->judge(measurement))
            reasons += limit->reason(measurement).english();
    }
    TestStep step;
    step.name = name;
    step.outcome = reasons.isEmpty() ? Outcome::Pass : Outcome::Fail;
    step.reason = reasons.join(QStringLiteral("; "));
    step.measurements = std::move(measurements);
    return step;
}

TestStep judged(const QString& name, bool passed, const QString& reason, QList<Measurement> measurements)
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
    return judged(name, true, {}, {std::move(measurement)});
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

TestStep rfidStep(const RfidResult& result, const TestProfile& profile)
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
    return judgedByLimits(step::kRfid, result.passed(), failureReason(result), measurements, profile);
}

TestStep cardStep(const CardResult& result, const TestProfile& profile)
{
    QList<Measurement> measurements;
    for (int i = 0; i < 3; ++i) {
        if (result.trackRead(i))
            measurements += text(reading::track(i), result.tracks[i]);
    }
    measurements += number(reading::kReplies, result.replies);
    if (result.replyMs)
        measurements += replyTime(*result.replyMs);
    return judgedByLimits(step::kCard, result.passed(), failureReason(result), measurements, profile);
}

TestStep ibuttonStep(const IbuttonResult& result, const TestProfile& profile)
{
    QList<Measurement> measurements;
    if (result.replies > 0)
        measurements += text(reading::kKey, hex(result.key));
    measurements += number(reading::kReplies, result.replies);
    if (result.replyMs)
        measurements += replyTime(*result.replyMs);
    return judgedByLimits(step::kIbutton, result.passed(), failureReason(result), measurements, profile);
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

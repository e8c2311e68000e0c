#include "ResultRecords.h"

#include "records/LimitChecks.h"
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

// The limits' failures of one step, as its measurements are checked.
class LimitFailures
{
public:
    // Gives the measurement its limit and verdict; a failure adds reason.
    void judge(Measurement& measurement, const QString& limit, bool passed, const RecordedText& reason)
    {
        measurement.limit = limit;
        measurement.verdict = passed ? LimitVerdict::Pass : LimitVerdict::Fail;
        if (!passed)
            m_reasons += reason.english();
    }
    // The reply time, where the result has one, judged against the reader's limit.
    void addReplyTime(QList<Measurement>& measurements, const std::optional<double>& replyMs,
                      const std::optional<qint64>& limit,
                      RecordedText (*reason)(const QString&, const QString&))
    {
        if (!replyMs)
            return;
        Measurement reply = replyTime(*replyMs);
        if (limit)
            judge(reply, QStringLiteral("<= %1 ms").arg(*limit), withinReplyTime(*reply.number, *limit),
                  reason(reply.value, QString::number(*limit)));
        measurements += reply;
    }
    // The step, failed when the result did not pass (for reason) or a limit failed.
    TestStep step(const QString& name, bool passed, const QString& reason,
                  QList<Measurement> measurements) const
    {
        QStringList reasons = m_reasons;
        if (!passed)
            reasons.prepend(reason);
        TestStep step;
        step.name = name;
        step.outcome = reasons.isEmpty() ? Outcome::Pass : Outcome::Fail;
        step.reason = reasons.join(QStringLiteral("; "));
        step.measurements = std::move(measurements);
        return step;
    }

private:
    QStringList m_reasons;
};

QString expected(const TrackLimit& limit)
{
    return limit.pattern ? QStringLiteral("matches ") + limit.text : limit.text;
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
    LimitFailures limits;
    QList<Measurement> measurements;
    if (result.number) {
        Measurement card =
            text(reading::kCard, hex(QByteArray(reinterpret_cast<const char*>(result.bytes.data()), 4)));
        if (profile.rfidCard)
            limits.judge(card, *profile.rfidCard, matchesExactly(card.value, *profile.rfidCard),
                         limitReason::rfidCard(*profile.rfidCard, card.value));
        Measurement decimal = number(reading::kNumber, *result.number);
        if (profile.rfidNumber) {
            const QString wanted = QString::number(*profile.rfidNumber);
            limits.judge(decimal, wanted, matchesExactly(decimal.value, wanted),
                         limitReason::rfidNumber(wanted, decimal.value));
        }
        measurements << card << decimal;
    }
    measurements += number(reading::kRequests, result.requests);
    measurements += number(reading::kReplies, result.replies);
    limits.addReplyTime(measurements, result.replyMs, profile.rfidReplyMs, limitReason::rfidReply);
    return limits.step(step::kRfid, result.passed(), failureReason(result), measurements);
}

TestStep cardStep(const CardResult& result, const TestProfile& profile)
{
    LimitFailures limits;
    QList<Measurement> measurements;
    for (int i = 0; i < 3; ++i) {
        if (!result.trackRead(i))
            continue;
        Measurement track = text(reading::track(i), result.tracks[i]);
        if (const std::optional<TrackLimit>& limit = profile.tracks[i]) {
            if (limit->pattern)
                limits.judge(track, expected(*limit),
                             matchesWhole(track.value, QRegularExpression(limit->text)),
                             limitReason::trackPattern(i + 1, limit->text, track.value));
            else
                limits.judge(track, expected(*limit), matchesExactly(track.value, limit->text),
                             limitReason::track(i + 1, limit->text, track.value));
        }
        measurements += track;
    }
    measurements += number(reading::kReplies, result.replies);
    limits.addReplyTime(measurements, result.replyMs, profile.stripeReplyMs, limitReason::stripeReply);
    return limits.step(step::kCard, result.passed(), failureReason(result), measurements);
}

TestStep ibuttonStep(const IbuttonResult& result, const TestProfile& profile)
{
    LimitFailures limits;
    QList<Measurement> measurements;
    if (result.replies > 0) {
        Measurement key = text(reading::kKey, hex(result.key));
        if (profile.keyPrefix)
            limits.judge(key, QStringLiteral("begins with ") + *profile.keyPrefix,
                         beginsWithHex(key.value, *profile.keyPrefix),
                         limitReason::keyPrefix(*profile.keyPrefix, key.value));
        measurements += key;
    }
    measurements += number(reading::kReplies, result.replies);
    limits.addReplyTime(measurements, result.replyMs, profile.ibuttonReplyMs, limitReason::ibuttonReply);
    return limits.step(step::kIbutton, result.passed(), failureReason(result), measurements);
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

#include "ResultRecords.h"

#include "records/RecordedText.h"

namespace kv3 {

namespace {

Measurement text(const QString& name, const QString& value)
{
    return {name, value, std::nullopt, {}};
}

Measurement number(const QString& name, double value, const QString& unit = {})
{
    return {name, QString::number(value, 'g', 15), value, unit};
}

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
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
    return result.label == kFailResult ? reason::kNoCardFound.recorded() : reason::kNoCardRead.recorded();
}

QString failureReason(const CardResult& result)
{
    QStringList missing;
    for (int i = 0; i < 3; ++i) {
        if (!result.trackRead(i))
            missing += QString::number(i + 1);
    }
    return reason::kTracksNotRead.recorded({missing.join(QStringLiteral(", "))});
}

QString failureReason(const IbuttonResult&)
{
    return reason::kNoReply.recorded();
}

TestStep rfidStep(const RfidResult& result)
{
    QList<Measurement> measurements;
    if (result.number) {
        measurements += text(QStringLiteral("card"),
                             hex(QByteArray(reinterpret_cast<const char*>(result.bytes.data()), 4)));
        measurements += number(QStringLiteral("number"), *result.number);
    }
    measurements += number(QStringLiteral("requests"), result.requests);
    measurements += number(QStringLiteral("replies"), result.replies);
    if (result.replyMs)
        measurements += replyTime(*result.replyMs);
    return judged(step::kRfid, result.passed(), failureReason(result), measurements);
}

TestStep cardStep(const CardResult& result)
{
    QList<Measurement> measurements;
    for (int i = 0; i < 3; ++i) {
        if (result.trackRead(i))
            measurements += text(QStringLiteral("track%1").arg(i + 1), result.tracks[i]);
    }
    measurements += number(QStringLiteral("replies"), result.replies);
    if (result.replyMs)
        measurements += replyTime(*result.replyMs);
    return judged(step::kCard, result.passed(), failureReason(result), measurements);
}

TestStep ibuttonStep(const IbuttonResult& result)
{
    QList<Measurement> measurements;
    if (result.replies > 0)
        measurements += text(QStringLiteral("key"), hex(result.key));
    measurements += number(QStringLiteral("replies"), result.replies);
    if (result.replyMs)
        measurements += replyTime(*result.replyMs);
    return judged(step::kIbutton, result.passed(), failureReason(result), measurements);
}

TestStep drawerStep(int drawer)
{
    return done(step::kDrawer, number(QStringLiteral("drawer"), drawer));
}

TestStep cutStep(const QString& cut)
{
    return done(step::kCut, text(QStringLiteral("cut"), cut));
}

TestStep pictureStep(const QString& file, const QString& cut)
{
    TestStep step = done(step::kPicture, text(QStringLiteral("picture"), file));
    step.measurements += text(QStringLiteral("cut"), cut);
    return step;
}

TestStep displayStep(const QString& shown)
{
    return done(step::kDisplay, text(QStringLiteral("text"), shown));
}

Measurement replyTime(double ms)
{
    return number(QStringLiteral("reply"), ms, QStringLiteral("ms"));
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

#include "Verdict.h"

#include "recording/ResultRecords.h"

#include <QCoreApplication>

namespace kv3 {

namespace {

// The captions of the measurements a profile checks, as the verdict names them.
const char* const kRfidCard = QT_TRANSLATE_NOOP("kv3::Verdict", "RFID卡号");
const char* const kRfidReply = QT_TRANSLATE_NOOP("kv3::Verdict", "RFID应答时间");
const char* const kKey = QT_TRANSLATE_NOOP("kv3::Verdict", "IButton钥匙");
const char* const kKeyReply = QT_TRANSLATE_NOOP("kv3::Verdict", "IButton应答时间");
const char* const kCardReply = QT_TRANSLATE_NOOP("kv3::Verdict", "磁卡应答时间");

QString caption(const char* source)
{
    return QCoreApplication::translate("kv3::Verdict", source);
}

QString measurementCaption(const Measurement& failed)
{
    if (failed.name == QLatin1String("card") || failed.name == QLatin1String("number"))
        return caption(kRfidCard);
    if (failed.name == QLatin1String("key"))
        return caption(kKey);
    if (failed.name.startsWith(QLatin1String("track")))
        return stepName::track(failed.name.mid(5).toInt() - 1);
    return {};
}

// A passed result's step under the profile: failed at its first measurement outside
// its limit, else passed.
Verdict limitsOf(const TestStep& step, const char* replyCaption)
{
    const Measurement* failed = firstFailedLimit(step);
    if (!failed)
        return Verdict::pass();
    const QString name =
        failed->name == QLatin1String("reply") ? caption(replyCaption) : measurementCaption(*failed);
    return Verdict::failedAt(name, shownReason(step.reason));
}

} // namespace

QString stepName::track(int track)
{
    return QStringLiteral("磁轨%1").arg(track + 1);
}

Verdict verdictOf(const RfidResult& result, const TestProfile& profile)
{
    if (!result.passed())
        return Verdict::failedAt(stepName::kRfid);
    return limitsOf(rfidStep(result, profile), kRfidReply);
}

Verdict verdictOf(const IbuttonResult& result, const TestProfile& profile)
{
    if (!result.passed())
        return Verdict::failedAt(stepName::kIbutton);
    return limitsOf(ibuttonStep(result, profile), kKeyReply);
}

Verdict verdictOf(const CardResult& result, const TestProfile& profile)
{
    for (int track = 0; track < 3; ++track) {
        if (!result.trackRead(track))
            return Verdict::failedAt(stepName::track(track));
    }
    return limitsOf(cardStep(result, profile), kCardReply);
}

Verdict verdictOf(const AutoRunResult& run, const TestProfile& profile)
{
    if (!run.rfid)
        return Verdict::failedAt(stepName::kRfid);
    if (const Verdict rfid = verdictOf(*run.rfid, profile); !rfid.passed)
        return rfid;
    if (!run.ibutton)
        return Verdict::failedAt(stepName::kIbutton);
    if (const Verdict ibutton = verdictOf(*run.ibutton, profile); !ibutton.passed)
        return ibutton;
    if (!run.card)
        return Verdict::failedAt(stepName::kCard);
    if (const Verdict card = verdictOf(*run.card, profile); !card.passed)
        return card;
    if (!run.drawerSent)
        return Verdict::failedAt(stepName::kDrawer);
    return Verdict::pass();
}
QString stepAfter(const AutoRunResult& progress)
{
    if (!progress.rfid)
        return stepName::kRfid;
    if (!progress.ibutton)
        return stepName::kIbutton;
    if (!progress.card)
        return stepName::kCard;
    if (!progress.drawerSent)
        return stepName::kDrawer;
    return stepName::kPrint;
}

} // namespace kv3

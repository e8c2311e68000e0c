#include "Verdict.h"

namespace kv3 {

QString stepName::track(int track)
{
    return QStringLiteral("磁轨%1").arg(track + 1);
}

Verdict verdictOf(const RfidResult& result)
{
    return result.passed() ? Verdict::pass() : Verdict::failedAt(stepName::kRfid);
}

Verdict verdictOf(const IbuttonResult& result)
{
    return result.passed() ? Verdict::pass() : Verdict::failedAt(stepName::kIbutton);
}

Verdict verdictOf(const CardResult& result)
{
    for (int track = 0; track < 3; ++track) {
        if (!result.trackRead(track))
            return Verdict::failedAt(stepName::track(track));
    }
    return Verdict::pass();
}

Verdict verdictOf(const AutoRunResult& run)
{
    if (!run.rfid)
        return Verdict::failedAt(stepName::kRfid);
    if (const Verdict rfid = verdictOf(*run.rfid); !rfid.passed)
        return rfid;
    if (!run.ibutton)
        return Verdict::failedAt(stepName::kIbutton);
    if (const Verdict ibutton = verdictOf(*run.ibutton); !ibutton.passed)
        return ibutton;
    if (!run.card)
        return Verdict::failedAt(stepName::kCard);
    if (const Verdict card = verdictOf(*run.card); !card.passed)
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

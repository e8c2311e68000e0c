#include "Verdict.h"

#include "recording/ResultRecords.h"

namespace kv3 {

namespace {

// A passed result's step under the profile: failed at its first measurement outside
// its limit, else passed.
Verdict limitsOf(const TestStep& step)
{
    const Measurement* failed = firstFailedLimit(step);
    if (!failed)
        return Verdict::pass();
    return Verdict::failedAt(readingCaption(step.name, measurementKey(*failed)), shownReason(step.reason));
}

} // namespace

Verdict verdictOf(const RfidResult& result, const TestProfile& profile)
{
    if (!result.passed())
        return Verdict::failedAt(stepCaption(step::kRfid));
    return limitsOf(rfidStep(result, profile));
}

Verdict verdictOf(const IbuttonResult& result, const TestProfile& profile)
{
    if (!result.passed())
        return Verdict::failedAt(stepCaption(step::kIbutton));
    return limitsOf(ibuttonStep(result, profile));
}

Verdict verdictOf(const CardResult& result, const TestProfile& profile)
{
    for (int track = 0; track < 3; ++track) {
        if (!result.trackRead(track))
            return Verdict::failedAt(readingCaption(step::kCard, reading::track(track)));
    }
    return limitsOf(cardStep(result, profile));
}

Verdict verdictOf(const AutoRunResult& run, const TestProfile& profile)
{
    if (!run.rfid)
        return Verdict::failedAt(stepCaption(step::kRfid));
    if (const Verdict rfid = verdictOf(*run.rfid, profile); !rfid.passed)
        return rfid;
    if (!run.ibutton)
        return Verdict::failedAt(stepCaption(step::kIbutton));
    if (const Verdict ibutton = verdictOf(*run.ibutton, profile); !ibutton.passed)
        return ibutton;
    if (!run.card)
        return Verdict::failedAt(stepCaption(step::kCard));
    if (const Verdict card = verdictOf(*run.card, profile); !card.passed)
        return card;
    if (!run.drawerSent)
        return Verdict::failedAt(stepCaption(step::kDrawer));
    return Verdict::pass();
}
QString stepAfter(const AutoRunResult& progress)
{
    if (!progress.rfid)
        return stepCaption(step::kRfid);
    if (!progress.ibutton)
        return stepCaption(step::kIbutton);
    if (!progress.card)
        return stepCaption(step::kCard);
    if (!progress.drawerSent)
        return stepCaption(step::kDrawer);
    return stepCaption(step::kPicture);
}

} // namespace kv3

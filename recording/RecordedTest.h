// One run of a single test as a record, the same from the window and the station
// runner: which test each result belongs to, the step it records, and how the run
// ends, written once.
#pragma once

#include "ResultRecords.h"
#include "RunRecorder.h"
#include "base/Kv3Error.h"

namespace kv3 {

// What a test that hands a job over did, for its step.
struct DrawerOpened
{
    int drawer = 0;
};
struct PaperCut
{
    QString cut; // "full" or "half"
};
struct PicturePrinted
{
    QString picture; // as the operator named it
    QString cut;     // the cut before it: "full" or "half"
};
struct TextShown
{
    QString text;
};

// The test a result belongs to (the name of its run and of its one step).
template <class Result> const QString& testOf();
template <> inline const QString& testOf<RfidResult>()
{
    return step::kRfid;
}
template <> inline const QString& testOf<CardResult>()
{
    return step::kCard;
}
template <> inline const QString& testOf<IbuttonResult>()
{
    return step::kIbutton;
}
template <> inline const QString& testOf<DrawerOpened>()
{
    return step::kDrawer;
}
template <> inline const QString& testOf<PaperCut>()
{
    return step::kCut;
}
template <> inline const QString& testOf<PicturePrinted>()
{
    return step::kPicture;
}
template <> inline const QString& testOf<TextShown>()
{
    return step::kDisplay;
}

// The step a result records, its readings judged by the profile.
inline TestStep stepOf(const RfidResult& result, const TestProfile& profile)
{
    return rfidStep(result, profile);
}
inline TestStep stepOf(const CardResult& result, const TestProfile& profile)
{
    return cardStep(result, profile);
}
inline TestStep stepOf(const IbuttonResult& result, const TestProfile& profile)
{
    return ibuttonStep(result, profile);
}
inline TestStep stepOf(const DrawerOpened& done, const TestProfile&)
{
    return drawerStep(done.drawer);
}
inline TestStep stepOf(const PaperCut& done, const TestProfile&)
{
    return cutStep(done.cut);
}
inline TestStep stepOf(const PicturePrinted& done, const TestProfile&)
{
    return pictureStep(done.picture, done.cut);
}
inline TestStep stepOf(const TextShown& done, const TestProfile&)
{
    return displayStep(done.text);
}

// Runs test() inside run (begun as run of testOf<its result>): the result is the run's
// one step, judged by the run's profile, and the run ends as that step says; a Kv3Error that ends test() ends
// the run by its kind, with the step under way, and goes on to the caller. Returns the result.
template <class Test> auto recordTest(RunRecorder& run, Test test)
{
    try {
        auto result = test();
        run.stepEnded(stepOf(result, run.profile()));
        run.finish();
        return result;
    } catch (const Kv3Error& error) {
        run.finish(error);
        throw;
    }
}

} // namespace kv3

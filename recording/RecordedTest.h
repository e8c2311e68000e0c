// SPDX-License-Identifier: GPL-3.0-or-later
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
inline JudgedStep stepOf(const RfidResult& result, const TestProfile& profile)
{
    return judgedStep(result, profile);
}
inline JudgedStep stepOf(const CardResult& result, const TestProfile& profile)
{
    return judgedStep(result, profile);
}
inline JudgedStep stepOf(const IbuttonResult& result, const TestProfile& profile)
{
    return judgedStep(result, profile);
}
inline JudgedStep stepOf(const DrawerOpened& done, const TestProfile&)
{
    return judgedStep(drawerStep(done.drawer));
}
inline JudgedStep stepOf(const PaperCut& done, const TestProfile&)
{
    return judgedStep(cutStep(done.cut));
}
inline JudgedStep stepOf(const PicturePrinted& done, const TestProfile&)
{
    return judgedStep(pictureStep(done.picture, done.cut));
}
inline JudgedStep stepOf(const TextShown& done, const TestProfile&)
{
    return judgedStep(displayStep(done.text));
}

// A test's result and its step as recorded, with the step's judgment.
template <class Result> struct Recorded
{
    Result result;
    JudgedStep step;
};

// Runs test() inside run (begun as run of testOf<its result>): the result is the run's
// one step, judged once by the run's profile, and the run ends as that step says; a
// Kv3Error that ends test() ends the run by its kind, with the step under way, and goes
// on to the caller. Returns the result with its recorded step.
template <class Test> auto recordTest(RunRecorder& run, Test test)
{
    try {
        auto result = test();
        JudgedStep step = run.stepEnded(stepOf(result, run.profile()));
        run.finish();
        return Recorded<decltype(result)>{std::move(result), std::move(step)};
    } catch (const Kv3Error& error) {
        run.finish(error);
        throw;
    }
}

} // namespace kv3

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

    static const QString& test() { return step::kDrawer; }
    TestStep step() const { return drawerStep(drawer); }
};
struct PaperCut
{
    QString cut; // "full" or "half"

    static const QString& test() { return step::kCut; }
    TestStep step() const { return cutStep(cut); }
};
struct PicturePrinted
{
    QString picture; // as the operator named it
    QString cut;     // the cut before it: "full" or "half"

    static const QString& test() { return step::kPicture; }
    TestStep step() const { return pictureStep(picture, cut); }
};
struct TextShown
{
    QString text;

    static const QString& test() { return step::kDisplay; }
    TestStep step() const { return displayStep(text); }
};

// The test a result belongs to (the name of its run and of its one step).
template <class Result> const QString& testOf()
{
    return Result::test();
}

// The step a result records: a reader's readings judged by the profile, or the step of
// a test that has none to judge.
template <class Result> JudgedStep stepOf(const Result& result, const TestProfile& profile)
{
    if constexpr (requires { result.reading(); })
        return judgedStep(result.reading(), profile);
    else
        return judgedStep(result.step());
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

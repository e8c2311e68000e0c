// SPDX-License-Identifier: GPL-3.0-or-later
#include "Verdict.h"

#include "recording/RecordedAutoRun.h"
#include "records/RecordedText.h"
#include "records/TestCatalog.h"

#include <QCoreApplication>

namespace kv3 {

Verdict verdictOf(const JudgedStep& judged)
{
    if (judged.passed())
        return Verdict::pass();
    const QString& step = judged.step.name;
    const QString caption =
        judged.failedAt->isEmpty() ? stepCaption(step) : readingCaption(step, *judged.failedAt);
    return Verdict::failedAt(caption, judged.byLimit ? shownReason(judged.step.reason) : QString());
}

Verdict verdictOf(const RunRecorder& run)
{
    const qsizetype recorded = run.run().steps.size();
    for (qsizetype i = 0; i < recorded; ++i) {
        if (const Verdict verdict = verdictOf(run.judged(i)); !verdict.passed)
            return verdict;
    }
    const QStringList steps = stepsOf(run.run().test);
    if (recorded < steps.size())
        return Verdict::failedAt(stepCaption(steps[recorded]));
    return Verdict::pass();
}

QString stepAfter(const RunRecorder& run)
{
    const QList<TestStep>& recorded = run.run().steps;
    if (!recorded.isEmpty() &&
        (recorded.last().outcome == Outcome::Error || recorded.last().outcome == Outcome::NotReady))
        return stepCaption(recorded.last().name);
    const QStringList steps = stepsOf(run.run().test);
    if (recorded.size() < steps.size())
        return stepCaption(steps[recorded.size()]);
    // After the drawer's accepted job: the log's save, whose failure the run's reason
    // names, or its printer, captioned as the print page's.
    if (run.run().reason.startsWith(kLogSaveFailed))
        return QCoreApplication::translate("kv3::Verdict", "保存");
    return stepCaption(step::kPicture);
}

} // namespace kv3

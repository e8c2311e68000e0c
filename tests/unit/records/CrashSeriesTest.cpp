// SPDX-License-Identifier: GPL-3.0-or-later
// A station killed (SIGKILL) at random moments while it records a series of runs: the
// file stays sound, every run it reported finished is there with all its steps, and
// only the run under way at the kill can be left unfinished.
#include "RecordSamples.h"
#include "StoreChildProcess.h"
#include "records/RecordQueries.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv3;

TEST(CrashSeries, KilledWriterLosesAtMostTheRunUnderWay)
{
    samples::Folder folder;
    QSet<QString> reportedFinished;
    int unfinishedBefore = 0;
    for (int kill = 0; kill < 12; ++kill) {
        SCOPED_TRACE(kill);
        {
            StoreChildProcess child(QStringLiteral("series"), folder.database());
            // After 0 to 3 finished runs, then anywhere in the next run's few syncs.
            const int runsFirst = QRandomGenerator::global()->bounded(4);
            ASSERT_TRUE(child.waitForLines(QStringLiteral("finished "), runsFirst));
            QEventLoop wait;
            QTimer::singleShot(QRandomGenerator::global()->bounded(40), &wait, &QEventLoop::quit);
            wait.exec();
            child.process().kill();
            ASSERT_TRUE(child.process().waitForFinished());
            for (const QString& id : child.lines(QStringLiteral("finished ")))
                reportedFinished.insert(id);
        }

        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        QSqlQuery check = store->connection().query();
        ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
        ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA foreign_key_check")));
        EXPECT_FALSE(check.next()) << "a step or measurement without its run";

        QList<TestRun> runs;
        ASSERT_TRUE(samples::noFault(store->forEachRun({}, RunOrder::OldestFirst, [&](const TestRun& run) {
            runs.append(run);
            return true;
        })));
        QSet<QString> finished;
        int unfinished = 0;
        for (const TestRun& run : runs) {
            if (run.finished()) {
                finished.insert(run.id.toString(QUuid::WithoutBraces));
                EXPECT_EQ(run.steps.size(), 4);
            } else {
                ++unfinished;
            }
        }
        for (const QString& id : std::as_const(reportedFinished))
            EXPECT_TRUE(finished.contains(id)) << id.toStdString();
        // This kill left at most one more, and that one is the newest run.
        EXPECT_LE(unfinished - unfinishedBefore, 1);
        if (unfinished > unfinishedBefore) {
            EXPECT_FALSE(runs.last().finished());
        }
        unfinishedBefore = unfinished;
    }
    EXPECT_GT(reportedFinished.size(), 0);
}

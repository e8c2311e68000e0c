// SPDX-License-Identifier: GPL-3.0-or-later
// The writer commits on a thread of its own, reports a fault to the thread that made
// it without holding it up, and records the next run once the fault is gone.
#include "records/RecordWriter.h"

#include "RecordSamples.h"
#include "StoreChildProcess.h"
#include "records/RecordQueries.h"
#include "records/TestCatalog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

using namespace kv3;

namespace {

TestRun header(const QString& serial)
{
    TestRun run = samples::autoRun(serial, nowWithOffset());
    run.steps.clear();
    run.outcome.reset();
    return run;
}

RecordStore::Options quickLocks()
{
    RecordStore::Options options;
    options.busyTimeout = std::chrono::milliseconds(100);
    return options;
}

} // namespace

TEST(RecordWriter, CommitsOffTheCallersThreadInOrder)
{
    samples::Folder folder;
    const TestRun full = samples::autoRun(QStringLiteral("S1"), nowWithOffset());
    QSet<QThread*> writingThreads;
    {
        RecordWriter writer(folder.database());
        QObject::connect(
            &writer, &RecordWriter::written, &writer,
            [&] { writingThreads.insert(QThread::currentThread()); }, Qt::DirectConnection);
        TestRun begun = full;
        begun.steps.clear();
        begun.outcome.reset();
        writer.beginRun(begun);
        for (int i = 0; i < full.steps.size(); ++i)
            writer.addStep(full.id, i, full.steps[i]);
        writer.finishRun(full.id, *full.outcome, full.reason, full.durationMs);
        EXPECT_TRUE(samples::noFault(writer.waitUntilWritten()));
    }
    ASSERT_EQ(writingThreads.size(), 1);
    EXPECT_NE(*writingThreads.begin(), QThread::currentThread());
    auto store = samples::open(folder.database(), RecordStore::Access::Read);
    EXPECT_EQ(*store->loadRun(full.id).value(), full);
}

TEST(RecordWriter, FaultReachesTheCallersThreadAndDropsOnlyThatRun)
{
    samples::Folder folder;
    {
        QFile file(folder.database());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, '\x01'));
    }
    RecordWriter writer(folder.database());
    QList<StoreError> delivered;
    QSet<QThread*> deliveringThreads;
    QObject::connect(&writer, &RecordWriter::fault, &writer, [&](const StoreError& error) {
        delivered.append(error);
        deliveringThreads.insert(QThread::currentThread());
    });
    const TestRun run = header(QStringLiteral("S1"));
    writer.beginRun(run);
    writer.addStep(run.id, 0, samples::autoRun("S1", nowWithOffset()).steps[0]);
    writer.finishRun(run.id, Outcome::Pass, {}, 5);

    const StoreStatus fault = writer.waitUntilWritten();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, StoreError::Kind::NotADatabase);
    EXPECT_FALSE(writer.waitUntilWritten()) << "each fault is handed over once";
    // Delivered by the caller's own event loop: the opening's fault and the run's (its
    // step and end are dropped without more faults).
    QDeadlineTimer deadline(5000);
    while (delivered.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, int(deadline.remainingTime()));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered.size(), 2);
    EXPECT_EQ(deliveringThreads, QSet<QThread*>{QThread::currentThread()});
    EXPECT_EQ(delivered.last().kind, StoreError::Kind::NotADatabase);
}

TEST(RecordWriter, RecordsTheNextRunOnceAnotherProgramsLockIsGone)
{
    samples::Folder folder;
    RecordWriter writer(folder.database(), quickLocks());
    ASSERT_TRUE(samples::noFault(writer.waitUntilWritten()));

    const TestRun lost = header(QStringLiteral("lost"));
    {
        StoreChildProcess holder(QStringLiteral("hold"), folder.database());
        ASSERT_TRUE(holder.waitForLine(QStringLiteral("held")));
        writer.beginRun(lost);
        writer.finishRun(lost.id, Outcome::Pass, {}, 1);
        const StoreStatus fault = writer.waitUntilWritten();
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->kind, StoreError::Kind::Locked);
    }
    const TestRun kept = header(QStringLiteral("kept"));
    writer.beginRun(kept);
    writer.finishRun(kept.id, Outcome::Pass, {}, 1);
    EXPECT_TRUE(samples::noFault(writer.waitUntilWritten()));

    auto store = samples::open(folder.database(), RecordStore::Access::Read);
    const auto runs = store->findRuns({});
    ASSERT_EQ(runs.value().size(), 1);
    EXPECT_EQ(runs.value().first().serial, QStringLiteral("kept"));
}

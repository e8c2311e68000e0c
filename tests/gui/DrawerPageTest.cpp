// SPDX-License-Identifier: GPL-3.0-or-later
// The drawer page against the private CUPS server: what a press of the test button
// puts into the receipt printer's queue.
#include "GuiTestSupport.h"
#include "RepaintCounter.h"
#include "forms/MainFormUi.h"
#include "printing/PrintServer.h"
#include "tests/fakes/PrintCapture.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

using namespace kv3::test;

namespace {

const QString kRawQueue = QStringLiteral("Norim_Printer");
const QString kOtherQueue = QStringLiteral("Back_Office");

class DrawerPageTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_FALSE(testServer::socketPath().isEmpty()) << "CUPS_SERVER names no test server";
        ASSERT_TRUE(testServer::addRawQueue(kRawQueue, drawer.deviceUri()));
        firstJob = testServer::lastJobId();
        kv3 = makeRecordingWindow();
        kv3->show();
        controlsOf(*kv3).btnShowDrawer->click();
    }
    void TearDown() override
    {
        kv3::setPrintServerTimeout({});
        testServer::remove(kRawQueue);
        testServer::remove(kOtherQueue);
        GuiTest::TearDown();
    }

    QList<CupsJob> rawJobs() const
    {
        QList<CupsJob> found;
        for (const CupsJob& job : testServer::jobsAfter(firstJob)) {
            if (job.queue == kRawQueue)
                found << job;
        }
        return found;
    }

    PrintCapture drawer;
    int firstJob = 0;
    std::unique_ptr<TKV3> kv3;
};

TEST_F(DrawerPageTest, EachPressOpensTheChosenDrawerWithOneJob)
{
    const Controls ui = controlsOf(*kv3);
    ASSERT_TRUE(ui.rbDrawer0->isChecked());
    serialField(*kv3)->setText(QStringLiteral("KV3-000123"));
    ui.btnDrawer->click();
    ui.rbDrawer1->click();
    ui.btnDrawer->click();
    ui.btnDrawer->click();
    ui.rbDrawer0->click();
    ui.btnDrawer->click();

    ASSERT_TRUE(drawer.waitForJobs(4));
    EXPECT_EQ(drawer.jobs(),
              (QList<QByteArray>{QByteArray::fromHex("1b43000000"), QByteArray::fromHex("1b43010000"),
                                 QByteArray::fromHex("1b43010000"), QByteArray::fromHex("1b43000000")}));
    const QList<CupsJob> jobs = rawJobs();
    ASSERT_EQ(jobs.size(), 4);
    for (const CupsJob& job : jobs) {
        EXPECT_EQ(job.title, QStringLiteral(" "));
        EXPECT_EQ(job.state, 9) << "completed";
    }
    EXPECT_TRUE(errorBoxes.empty());

    // Each press is a run of its own, recorded with the serial, the drawer it opened.
    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 4);
    QStringList drawers;
    for (const kv3::TestRun& run : runs) {
        EXPECT_EQ(run.test, "drawer");
        EXPECT_EQ(run.serial, "KV3-000123");
        EXPECT_EQ(run.operatorName, "王工");
        EXPECT_EQ(run.station, "bench-1");
        EXPECT_EQ(run.outcome, kv3::Outcome::Pass);
        ASSERT_EQ(run.steps.size(), 1);
        drawers += measurementsOf(run.steps[0]);
    }
    EXPECT_EQ(drawers, (QStringList{"drawer=0", "drawer=1", "drawer=1", "drawer=0"}));
}

TEST_F(DrawerPageTest, MissingPrinterShowsTheBoxAndLeavesNoJob)
{
    testServer::remove(kRawQueue);
    // The drawer stays within reach of the queues the kick must not take: the default
    // printer, whose description is the printer's name in other letters' case.
    ASSERT_TRUE(testServer::addRawQueue(kOtherQueue, drawer.deviceUri(), QStringLiteral("norim printer")));
    ASSERT_TRUE(testServer::setDefault(kOtherQueue));
    const qsizetype jobsBefore = testServer::jobs().size();

    controlsOf(*kv3).btnDrawer->click();

    EXPECT_EQ(testServer::jobs().size(), jobsBefore);
    // Nothing reaches the drawer through the other queue, once all the server had for it
    // has come.
    const std::optional<QList<QByteArray>> reached = drawer.jobsAheadOfMarker(kOtherQueue);
    ASSERT_TRUE(reached) << "the marker job did not come";
    EXPECT_EQ(*reached, QList<QByteArray>{});
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0].text, QStringLiteral("没有发现 Norim Printer !"));
    // The page is still usable once the printer is back.
    ASSERT_TRUE(testServer::addRawQueue(kRawQueue, drawer.deviceUri()));
    controlsOf(*kv3).btnDrawer->click();
    ASSERT_TRUE(drawer.waitForJobs(1));
    EXPECT_EQ(drawer.jobs(), QList<QByteArray>{QByteArray::fromHex("1b43000000")});
    EXPECT_EQ(errorBoxes.size(), 1u);

    // The press without a printer is kept as such.
    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].outcome, kv3::Outcome::NotReady);
    EXPECT_EQ(runs[0].reason, QStringLiteral("没有发现 Norim Printer !"));
    ASSERT_EQ(runs[0].steps.size(), 1);
    EXPECT_EQ(runs[0].steps[0].outcome, kv3::Outcome::NotReady);
    EXPECT_EQ(runs[1].outcome, kv3::Outcome::Pass);
}

// A print server that takes the connection and never answers: the press ends in the
// box within the bound, and the window repaints while it waits.
TEST_F(DrawerPageTest, AServerThatNeverAnswersEndsInTheBoxWhileTheWindowRepaints)
{
    kv3::setPrintServerTimeout(std::chrono::milliseconds(300));
    StallingServer silent(0);
    RepaintCounter repaints(*kv3);
    QElapsedTimer clock;
    {
        testServer::ServerOverride override(silent.address());
        clock.start();
        controlsOf(*kv3).btnDrawer->click();
    }
    const qint64 elapsedMs = clock.elapsed();

    // Nothing of the press reaches the drawer by another way, once all the answering
    // server had for it has come.
    const std::optional<QList<QByteArray>> reached = drawer.jobsAheadOfMarker(kRawQueue);
    ASSERT_TRUE(reached) << "the marker job did not come";
    EXPECT_EQ(*reached, QList<QByteArray>{});
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0].text, QStringLiteral("没有发现 Norim Printer !"));
    // Far below the minute each libcups request would wait on its own.
    EXPECT_LT(elapsedMs, 15000);
    EXPECT_GT(silent.requestsSeen(), 0);
    EXPECT_GT(repaints.paints(), 0) << "no repaint in " << elapsedMs << " ms";
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// One job on the private CUPS server, given up at each step before its end, as the
// picture and text jobs give up on a failed step: the job is cancelled, not left waiting
// in the queue, and nothing reaches the printer.
#include "printing/CupsJob.h"

#include "printing/PrintServer.h"
#include "tests/fakes/PrintCapture.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kQueue = QStringLiteral("Norim_Printer");

// The two flags say how far the job gets before it is given up. With neither set, it is created
// and then dropped.
struct AbandonCase
{
    const char* name;
    bool startDocument;
    bool finish;
};

void PrintTo(const AbandonCase& c, std::ostream* os)
{
    *os << c.name;
}

class AbandonedJob : public ::testing::TestWithParam<AbandonCase>
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(kv3::test::testServer::socketPath().isEmpty()) << "CUPS_SERVER names no test server";
        ASSERT_TRUE(kv3::test::testServer::addRawQueue(kQueue, capture.deviceUri()));
        firstJob = kv3::test::testServer::lastJobId();
    }
    void TearDown() override { kv3::test::testServer::remove(kQueue); }

    kv3::test::PrintCapture capture;
    int firstJob = 0;
};

} // namespace

TEST_P(AbandonedJob, IsCancelledAndNothingIsSent)
{
    // Declared outside the block, so the connection is still there when the job's destructor runs
    // and has to cancel through it.
    kv3::ServerConnection server(kv3::ServerAddress::ofThisThread());
    {
        // The end of this block destroys the job, and for the two dropped cases that is the only
        // thing that can cancel it.
        kv3::CupsJob job(server, kQueue.toUtf8());
        ASSERT_TRUE(job.create(QStringLiteral(" ")));
        if (GetParam().startDocument) {
            ASSERT_TRUE(job.startDocument(CUPS_FORMAT_RAW));
        }
        if (GetParam().finish) {
            // Creating a job is not enough: without a started document, finish must return false,
            // and the job ends as cancelled too.
            EXPECT_FALSE(job.finish()) << "a job without its document is no success";
        }
    }

    EXPECT_EQ(kv3::test::testServer::unfinishedJobCount(), 0);
    // Read before the marker job is sent, which would otherwise be counted as a second job.
    const QList<kv3::test::CupsJob> jobs = kv3::test::testServer::jobsAfter(firstJob);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().queue, kQueue);
    EXPECT_EQ(jobs.first().state, IPP_JSTATE_CANCELED);
    // A marker sent through the same queue proves the negative: anything this job had printed
    // would have come out before it.
    const std::optional<QList<QByteArray>> printed = capture.jobsAheadOfMarker(kQueue);
    ASSERT_TRUE(printed) << "the marker job did not come";
    EXPECT_EQ(*printed, QList<QByteArray>{});
}

// The flags stand in the order startDocument, finish.
INSTANTIATE_TEST_SUITE_P(Paths, AbandonedJob,
                         ::testing::Values(AbandonCase{"DroppedOnceCreated", false, false},
                                           AbandonCase{"FinishedWithoutADocument", false, true},
                                           AbandonCase{"DroppedWithItsDocumentOpen", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

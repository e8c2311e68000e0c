// SPDX-License-Identifier: GPL-3.0-or-later
// The raw printer channel on a real (private) CUPS server, whose queues send to a
// capture listener of the test.
#include "base/Kv3Error.h"
#include "printing/CupsSpooler.h"
#include "printing/PrintRawData.h"
#include "tests/fakes/PrintCapture.h"
#include "tests/fakes/ThreadStarts.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace kv3;
using namespace kv3::test;

namespace {

const QString kQueue = QStringLiteral("Norim_Printer");
const QString kOtherQueue = QStringLiteral("Receipt_Counter");

qsizetype openDescriptorCount()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

void printBytes(const QByteArray& bytes)
{
    PrintRawData(kRawPrinterName, kRawDocumentName, reinterpret_cast<const uint8_t*>(bytes.constData()),
                 int32_t(bytes.size()));
}

class CupsChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testServer::socketPath().isEmpty()) << "CUPS_SERVER names no test server";
        ASSERT_TRUE(testServer::addRawQueue(kQueue, capture.deviceUri()));
        firstJob = testServer::lastJobId();
    }
    void TearDown() override
    {
        testServer::remove(kQueue);
        testServer::remove(kOtherQueue);
    }

    // The jobs this test made on the queue.
    QList<CupsJob> jobsOf(const QString& queue) const
    {
        QList<CupsJob> found = testServer::jobsAfter(firstJob);
        found.removeIf([&](const CupsJob& job) { return job.queue != queue; });
        return found;
    }

    int firstJob = 0;

    PrintCapture capture;
};

} // namespace

TEST_F(CupsChannel, EachCallIsOneUnalteredJobNamedBlank)
{
    const QList<QByteArray> commands{QByteArray::fromHex("1b43000000"), QByteArray::fromHex("1b43010000"),
                                     QByteArray::fromHex("1d560149"), QByteArray::fromHex("1d560048")};
    for (const QByteArray& command : commands)
        printBytes(command);

    ASSERT_TRUE(capture.waitForJobs(commands.size()));
    EXPECT_EQ(capture.jobs(), commands);
    const QList<CupsJob> jobs = jobsOf(kQueue);
    ASSERT_EQ(jobs.size(), commands.size());
    for (const CupsJob& job : jobs) {
        EXPECT_EQ(job.title, QStringLiteral(" "));
        EXPECT_EQ(job.format, QStringLiteral("application/vnd.cups-raw"));
        EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED);
    }
}

TEST_F(CupsChannel, FindsTheQueueByDescriptionWhenNoQueueHasTheName)
{
    testServer::remove(kQueue);
    ASSERT_TRUE(testServer::addRawQueue(kOtherQueue, capture.deviceUri(), kRawPrinterName));

    printBytes(QByteArray::fromHex("1b43010000"));

    ASSERT_TRUE(capture.waitForJobs(1));
    EXPECT_EQ(capture.jobs(), QList<QByteArray>{QByteArray::fromHex("1b43010000")});
    EXPECT_EQ(jobsOf(kOtherQueue).size(), 1);
}

TEST_F(CupsChannel, QueueNameWinsOverAnotherQueuesDescription)
{
    PrintCapture other;
    ASSERT_TRUE(testServer::addRawQueue(kOtherQueue, other.deviceUri(), kRawPrinterName));

    printBytes(QByteArray::fromHex("1b43000000"));

    ASSERT_TRUE(capture.waitForJobs(1));
    EXPECT_TRUE(jobsOf(kOtherQueue).isEmpty());
    const std::optional<QList<QByteArray>> printedOnOther = other.jobsAheadOfMarker(kOtherQueue);
    ASSERT_TRUE(printedOnOther) << "the marker job did not come";
    EXPECT_EQ(*printedOnOther, QList<QByteArray>{});
}

struct UnusableCase
{
    const char* name;
    std::function<void()> breakPrinter;
};

void PrintTo(const UnusableCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnusablePrinter : public CupsChannel, public ::testing::WithParamInterface<UnusableCase>
{
};

TEST_P(UnusablePrinter, RaisesTheOperatorsErrorAndLeavesNothingBehind)
{
    GetParam().breakPrinter();
    const QString deadSocket =
        QFileInfo(testServer::socketPath()).dir().filePath(QStringLiteral("dead.sock"));
    std::optional<testServer::ServerOverride> override;
    if (qstrcmp(GetParam().name, "ServerNotRunning") == 0)
        override.emplace(QFile::encodeName(deadSocket));

    const auto attempt = [] {
        try {
            printBytes(QByteArray::fromHex("1b43000000"));
        } catch (const Kv3Error& error) {
            return error.message();
        }
        return QStringLiteral("(no error)");
    };
    attempt(); // libcups opens what it keeps for the process on first use
    const qsizetype descriptorsBefore = openDescriptorCount();
    EXPECT_EQ(attempt(), QStringLiteral("没有发现 Norim Printer !"));
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);

    override.reset();
    EXPECT_EQ(testServer::unfinishedJobCount(), 0);
    EXPECT_TRUE(jobsOf(kQueue).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusablePrinter,
    ::testing::Values(UnusableCase{"NoSuchQueue", [] { testServer::remove(kQueue); }},
                      UnusableCase{"DescriptionOnlySimilar",
                                   [] {
                                       testServer::remove(kQueue);
                                       testServer::addRawQueue(kOtherQueue,
                                                               QStringLiteral("socket://127.0.0.1:9"),
                                                               QStringLiteral("norim printer"));
                                   }},
                      UnusableCase{"QueueStopped", [] { ASSERT_TRUE(testServer::stop(kQueue)); }},
                      UnusableCase{"QueueRejectingJobs", [] { ASSERT_TRUE(testServer::rejectJobs(kQueue)); }},
                      UnusableCase{"ServerNotRunning", [] {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A job that was created but never received its bytes must not stay in the queue.
TEST_F(CupsChannel, AnEmptyDocumentIsCancelledAndNoSuccess)
{
    CupsSpooler spooler;
    EXPECT_FALSE(spooler.printRawDocument(kRawPrinterName, kRawDocumentName, QByteArrayView()));

    EXPECT_EQ(testServer::unfinishedJobCount(), 0);
    const QList<CupsJob> jobs = jobsOf(kQueue);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().state, IPP_JSTATE_CANCELED);
}

// The spooler takes a document only when it is ended: a queue removed while the job is
// being made refuses it then, and that is the channel's error, not a print.
struct RemovalCase
{
    const char* name;
    int request; // 0 finds the queue, 1 creates the job, 2 sends the document
    StallingServer::Moment moment;
};

void PrintTo(const RemovalCase& c, std::ostream* os)
{
    *os << c.name;
}

class QueueRemovedMidJob : public CupsChannel, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(QueueRemovedMidJob, RaisesTheChannelsErrorAndLeavesNoJob)
{
    StallingServer server(100);
    server.interrupt(GetParam().request, GetParam().moment, [] { testServer::remove(kQueue); });
    QString error;
    {
        testServer::ServerOverride override(server.address());
        try {
            printBytes(QByteArray::fromHex("1b43010000"));
        } catch (const Kv3Error& raised) {
            error = raised.message();
        }
    }

    EXPECT_EQ(error, kRawPrinterMissing);
    EXPECT_GT(server.requestsSeen(), GetParam().request) << "the queue went in the middle of the call";
    EXPECT_EQ(testServer::unfinishedJobCount(), 0);
    // Nothing reached the printer: a job sent now is the first the capture sees.
    ASSERT_TRUE(testServer::addRawQueue(kQueue, capture.deviceUri()));
    printBytes(QByteArray::fromHex("1b43000000"));
    ASSERT_TRUE(capture.waitForJobs(1));
    EXPECT_EQ(capture.jobs(), QList<QByteArray>{QByteArray::fromHex("1b43000000")});
}

INSTANTIATE_TEST_SUITE_P(
    After, QueueRemovedMidJob,
    ::testing::Values(RemovalCase{"TheQueueWasFound", 1, StallingServer::Moment::BeforeRequest},
                      RemovalCase{"TheJobWasCreated", 2, StallingServer::Moment::BeforeRequest},
                      RemovalCase{"TheDocumentWasBegun", 2, StallingServer::Moment::AfterRequestBegan}),
    [](const auto& info) { return std::string(info.param.name); });

// However the kick ends, it waits for the server on one worker thread at most; the
// window's thread goes on handling events meanwhile.
TEST_F(CupsChannel, AKickStartsAtMostOneThread)
{
    const int beforeProbe = threadsStarted();
    std::thread([] {}).join();
    ASSERT_EQ(threadsStarted() - beforeProbe, 1) << "the count misses the threads it should see";

    const int beforePrinted = threadsStarted();
    printBytes(QByteArray::fromHex("1b43000000"));
    EXPECT_LE(threadsStarted() - beforePrinted, 1);
    ASSERT_TRUE(capture.waitForJobs(1));

    testServer::remove(kQueue);
    const int beforeMissing = threadsStarted();
    EXPECT_THROW(printBytes(QByteArray::fromHex("1b43000000")), Kv3Error);
    EXPECT_LE(threadsStarted() - beforeMissing, 1);
}

// The test server itself: as root its backends run as lp, which must reach the spool
// even when the folder it was started from is closed to everyone else.
TEST(CupsTestServer, PrintsWhenStartedFromAFolderClosedToOthers)
{
    const QString script = qEnvironmentVariable("KV3_CUPS_TEST_SERVER_SCRIPT");
    ASSERT_FALSE(script.isEmpty());
    QTemporaryDir closed;
    ASSERT_TRUE(closed.isValid());
    ASSERT_TRUE(QFile::setPermissions(closed.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner));
    const QString serverDir = closed.filePath(QStringLiteral("build/cups-test"));
    const auto run = [&](const char* action) {
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.start(script, {QString::fromLatin1(action), serverDir});
        return server.waitForFinished(30000) && server.exitStatus() == QProcess::NormalExit &&
               server.exitCode() == 0;
    };
    ASSERT_TRUE(run("start"));
    {
        testServer::ServerOverride override(QFile::encodeName(serverDir + QStringLiteral("/cups.sock")));
        PrintCapture capture;
        ASSERT_TRUE(testServer::addRawQueue(kQueue, capture.deviceUri()));
        printBytes(QByteArray::fromHex("1d560149"));
        EXPECT_TRUE(capture.waitForJobs(1));
        EXPECT_EQ(capture.jobs(), QList<QByteArray>{QByteArray::fromHex("1d560149")});
    }
    EXPECT_TRUE(run("stop"));
    EXPECT_FALSE(QFile::exists(serverDir + QStringLiteral("/server-root")))
        << "its folder under /tmp is gone";
}

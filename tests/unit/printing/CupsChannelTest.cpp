// The raw printer channel on a real (private) CUPS server, whose queues send to a
// capture listener of the test.
#include "link/Kv3Error.h"
#include "printing/CupsSpooler.h"
#include "printing/PrintRawData.h"
#include "tests/fakes/PrintCapture.h"

#include <QDir>
#include <cups/cups.h>
#include <functional>
#include <gtest/gtest.h>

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

QList<CupsJob> jobsOf(const QString& queue)
{
    QList<CupsJob> found;
    for (const CupsJob& job : testServer::jobs()) {
        if (job.queue == queue)
            found << job;
    }
    return found;
}

// Points libcups of this thread at another server for the object's lifetime.
class ServerOverride
{
public:
    explicit ServerOverride(const QByteArray& server) : m_saved(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", server);
        cupsSetServer(nullptr); // forget the server libcups has already looked up
    }
    ~ServerOverride()
    {
        qputenv("CUPS_SERVER", m_saved);
        cupsSetServer(nullptr);
    }

private:
    QByteArray m_saved;
};

class CupsChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testServer::socketPath().isEmpty()) << "CUPS_SERVER names no test server";
        ASSERT_TRUE(testServer::addRawQueue(kQueue, capture.deviceUri()));
    }
    void TearDown() override
    {
        testServer::remove(kQueue);
        testServer::remove(kOtherQueue);
    }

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
    EXPECT_TRUE(other.jobs().isEmpty());
    EXPECT_TRUE(jobsOf(kOtherQueue).isEmpty());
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
    std::optional<ServerOverride> override;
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

// The channel's own cleanup paths, driven on the real spooler: a job that was created
// but never received its bytes must not stay in the queue.
struct AbandonCase
{
    const char* name;
    bool startPage;
    bool endDoc;
};

void PrintTo(const AbandonCase& c, std::ostream* os)
{
    *os << c.name;
}

class AbandonedJob : public CupsChannel, public ::testing::WithParamInterface<AbandonCase>
{
};

TEST_P(AbandonedJob, IsCancelledAndNothingIsSent)
{
    CupsSpooler spooler;
    Spooler::Handle handle = nullptr;
    ASSERT_TRUE(spooler.OpenPrinter(kRawPrinterName, handle));
    ASSERT_TRUE(spooler.StartDocPrinter(handle, kRawDocumentName));
    if (GetParam().startPage) {
        ASSERT_TRUE(spooler.StartPagePrinter(handle));
    }
    if (GetParam().endDoc) {
        EXPECT_FALSE(spooler.EndDocPrinter(handle)) << "a job without data is no success";
    }
    spooler.ClosePrinter(handle);

    EXPECT_EQ(testServer::unfinishedJobCount(), 0);
    const QList<CupsJob> jobs = jobsOf(kQueue);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().state, IPP_JSTATE_CANCELED);
}

INSTANTIATE_TEST_SUITE_P(Paths, AbandonedJob,
                         ::testing::Values(AbandonCase{"ClosedAfterStartDoc", false, false},
                                           AbandonCase{"EndedAfterStartDoc", false, true},
                                           AbandonCase{"EndedAfterStartPageWithoutData", true, true},
                                           AbandonCase{"ClosedWithDocumentOpen", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

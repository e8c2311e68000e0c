// SPDX-License-Identifier: GPL-3.0-or-later
// A print server that stops answering, at every request of every call the tool makes
// to it: each call gives up within its bound with the operator's error, and the event
// loop keeps running meanwhile (the window would repaint).
#include "base/Kv3Error.h"
#include "printing/DefaultPrinter.h"
#include "printing/PictureJob.h"
#include "printing/PrintRawData.h"
#include "printing/PrintServer.h"
#include "tests/fakes/PrintCapture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace kv3;
using namespace kv3::test;

namespace {

const QString kRawQueue = QStringLiteral("Norim_Printer");
const QString kDefaultQueue = QStringLiteral("Office_Default");

// Each call's bound in these tests; a wedged request costs libcups up to one second
// more of its own (the wait for 100-continue).
constexpr std::chrono::milliseconds kTestTimeout{300};
// Far above what a bounded call takes, far below the minute a libcups request waits.
constexpr std::chrono::seconds kCeiling{15};

// Each operation gives its error text, or what it found, or "printed".
QString printDrawerCommand()
{
    const uint8_t command[] = {0x1B, 0x43, 0x00, 0x00, 0x00};
    try {
        PrintRawData(kRawPrinterName, kRawDocumentName, command, sizeof command);
    } catch (const Kv3Error& error) {
        return error.message();
    }
    return QStringLiteral("printed");
}

QString askDefault()
{
    const std::optional<PrintDestination> found = defaultPrintDestination();
    return found ? found->name : QStringLiteral("none");
}

QString printPicture()
{
    QImage picture(8, 8, QImage::Format_Mono);
    picture.fill(1);
    try {
        printPictureOnDefaultDestination(picture);
    } catch (const Kv3Error& error) {
        return error.message();
    }
    return QStringLiteral("printed");
}

// One operation of the tool, the requests it makes of the server, and what it gives when
// the server answers them all.
struct Operation
{
    const char* name;
    std::function<QString()> run;
    int requests;
    QString answered;
    // The queue whose capture gets the job, for an operation that prints.
    const char* printsOn;
};

const Operation kRawChannel{"RawChannel", printDrawerCommand, 3, QStringLiteral("printed"), "raw"};
const Operation kDefaultQuery{"DefaultQuery", askDefault, 1, QStringLiteral("Office_Default"), nullptr};
const Operation kPictureJob{"PictureJob", printPicture, 4, QStringLiteral("printed"), "default"};

void PrintTo(const Operation& operation, std::ostream* os)
{
    *os << operation.name;
}

struct StallCase
{
    const char* name;
    const Operation* operation;
    int answered;
    QString outcome;
};

void PrintTo(const StallCase& c, std::ostream* os)
{
    *os << c.name;
}

class WedgedServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testServer::socketPath().isEmpty()) << "CUPS_SERVER names no test server";
        ASSERT_TRUE(testServer::addRawQueue(kRawQueue, rawCapture.deviceUri()));
        ASSERT_TRUE(testServer::addRawQueue(kDefaultQueue, defaultCapture.deviceUri()));
        ASSERT_TRUE(testServer::setDefault(kDefaultQueue));
        setPrintServerTimeout(kTestTimeout);
    }
    void TearDown() override
    {
        setPrintServerTimeout({});
        testServer::remove(kRawQueue);
        testServer::remove(kDefaultQueue);
    }

    PrintCapture rawCapture;
    PrintCapture defaultCapture;
};

class ServerStopsAnswering : public WedgedServer, public ::testing::WithParamInterface<StallCase>
{
};

class ServerAnswersThroughout : public WedgedServer, public ::testing::WithParamInterface<Operation>
{
};

} // namespace

TEST_P(ServerStopsAnswering, TheCallEndsInTimeWithItsErrorAndEventsGoOn)
{
    StallingServer server(GetParam().answered);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(std::chrono::milliseconds(20));
    QString outcome;
    QElapsedTimer clock;
    {
        testServer::ServerOverride override(server.address());
        clock.start();
        outcome = GetParam().operation->run();
    }
    const auto elapsed = std::chrono::milliseconds(clock.elapsed());

    EXPECT_EQ(outcome.toStdString(), GetParam().outcome.toStdString());
    EXPECT_LT(elapsed, kCeiling);
    EXPECT_GT(server.requestsSeen(), GetParam().answered) << "the server was still answering";
    EXPECT_GT(ticks, 0) << "no event was handled in " << elapsed.count() << " ms";
    // Nothing reaches either printer, once all the server had for it has come.
    const std::optional<QList<QByteArray>> raw = rawCapture.jobsAheadOfMarker(kRawQueue);
    const std::optional<QList<QByteArray>> byDefault = defaultCapture.jobsAheadOfMarker(kDefaultQueue);
    ASSERT_TRUE(raw && byDefault) << "a marker job did not come";
    EXPECT_TRUE(raw->isEmpty());
    EXPECT_TRUE(byDefault->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, ServerStopsAnswering,
                         ::testing::Values(
                             // The raw channel: find the queue, create the job, send the document.
                             StallCase{"RawChannelFindingTheQueue", &kRawChannel, 0, kRawPrinterMissing},
                             StallCase{"RawChannelCreatingTheJob", &kRawChannel, 1, kRawPrinterMissing},
                             StallCase{"RawChannelSendingTheDocument", &kRawChannel, 2, kRawPrinterMissing},
                             StallCase{"DefaultQuery", &kDefaultQuery, 0, QStringLiteral("none")},
                             // The picture job: the default destination, its page setup, then the job.
                             StallCase{"PictureAskingTheDefault", &kPictureJob, 0,
                                       QStringLiteral("There is no default printer currently selected")},
                             StallCase{"PictureAskingThePageSetup", &kPictureJob, 1,
                                       QStringLiteral("Printer is not currently printing")},
                             StallCase{"PictureCreatingTheJob", &kPictureJob, 2,
                                       QStringLiteral("Printer is not currently printing")},
                             StallCase{"PictureSendingTheDocument", &kPictureJob, 3,
                                       QStringLiteral("Printer is not currently printing")}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stalling server itself passes everything on, and the table above stalls every
// request the operations make.
TEST_P(ServerAnswersThroughout, TheCallSucceedsWithTheRequestsTheTableStalls)
{
    StallingServer server(100);
    QString outcome;
    {
        testServer::ServerOverride override(server.address());
        outcome = GetParam().run();
    }
    EXPECT_EQ(outcome.toStdString(), GetParam().answered.toStdString());
    EXPECT_EQ(server.requestsSeen(), GetParam().requests);
    if (GetParam().printsOn) {
        PrintCapture& capture = qstrcmp(GetParam().printsOn, "raw") == 0 ? rawCapture : defaultCapture;
        EXPECT_TRUE(capture.waitForJobs(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, ServerAnswersThroughout,
                         ::testing::Values(kRawChannel, kDefaultQuery, kPictureJob),
                         [](const auto& info) { return std::string(info.param.name); });

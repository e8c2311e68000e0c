// SPDX-License-Identifier: GPL-3.0-or-later
// The print page against the printers it meets: queues of other resolutions, a server
// that stops answering, and the failures that end a press in its box.
#include "PrintPageFixture.h"

namespace {

// The picture job is made at the resolution of the default queue itself: one printer
// dot per picture pixel, at the origin of that queue's printable area.
struct ResolutionCase
{
    const char* name;
    std::optional<testServer::PpdPrinter> driver;
    PageOfQueue page;
};

void PrintTo(const ResolutionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PictureAtQueueResolution : public PrintPageTest, public ::testing::WithParamInterface<ResolutionCase>
{
};

TEST_P(PictureAtQueueResolution, OneDotPerPixelAtTheOriginOfThePrintableArea)
{
    // A receipt-wide picture: 576 dots fill the 72 mm a 203-dpi receipt printer prints.
    const QSize receiptWide{576, 24};
    writePicture(QStringLiteral("receipt.bmp"), receiptWide);
    PrintCapture counter;
    if (GetParam().driver) {
        ASSERT_TRUE(testServer::addPpdQueue(kCounterQueue, counter.deviceUri(), *GetParam().driver));
    } else {
        ASSERT_TRUE(testServer::addRawQueue(kCounterQueue, counter.deviceUri()));
    }
    ASSERT_TRUE(testServer::setDefault(kCounterQueue));
    start();

    const PdfContent page = printAndReceive(kFullCut, counter, kCounterQueue);

    expectPictureOnPage(page, receiptWide, GetParam().page);
    EXPECT_TRUE(errorBoxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Queues, PictureAtQueueResolution,
    ::testing::Values(
        // 80 x 200 mm roll, 4 mm unprintable at either side.
        ResolutionCase{"Receipt203dpi",
                       testServer::PpdPrinter{"203dpi", {226.77, 566.93}, QRectF(11.34, 0, 204.09, 566.93)},
                       {203, 203, {226.77, 566.93}, {11.34, 0}}},
        // 4 x 6 in label, a quarter inch all round.
        ResolutionCase{"Label300dpi",
                       testServer::PpdPrinter{"300dpi", {288, 432}, QRectF(18, 18, 252, 396)},
                       {300, 300, {288, 432}, {18, 18}}},
        // Dots twice as fine down the page as across: the picture keeps one dot a pixel.
        ResolutionCase{"Dots180x360",
                       testServer::PpdPrinter{"180x360dpi", {595, 842}, QRectF(10, 20, 575, 800)},
                       {180, 360, {595, 842}, {10, 22}}},
        ResolutionCase{"RawQueueFallsBack", std::nullopt, kRawQueuePage}),
    [](const auto& info) { return std::string(info.param.name); });

// A server that takes the connection and then never answers, from each request of the
// print on: the press ends in its box within the bound, what was answered has gone
// out, and the window repaints all the while.
struct WedgeCase
{
    const char* name;
    int answered;
    bool cutSent;
    QString box;
};

void PrintTo(const WedgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintOnAWedgedServer : public PrintPageTest, public ::testing::WithParamInterface<WedgeCase>
{
};

TEST_P(PrintOnAWedgedServer, EndsInTheBoxWhileTheWindowRepaints)
{
    writePicture(QStringLiteral("kv3.bmp"), kPictureSize);
    start();
    kv3::setPrintServerTimeout(std::chrono::milliseconds(300));
    const int firstJob = testServer::lastJobId();
    StallingServer server(GetParam().answered);
    RepaintCounter repaints(*kv3);
    QElapsedTimer clock;
    {
        testServer::ServerOverride override(server.address());
        clock.start();
        controlsOf(*kv3).btnPrint->click();
    }
    const qint64 elapsedMs = clock.elapsed();

    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0].text, GetParam().box);
    // Far below the minute each libcups request would wait on its own.
    EXPECT_LT(elapsedMs, 15000);
    EXPECT_GT(server.requestsSeen(), GetParam().answered) << "the server was still answering";
    EXPECT_GT(repaints.paints(), 0) << "no repaint in " << elapsedMs << " ms";
    // A job whose document the server never got stays held, with nothing to print.
    for (const CupsJob& job : testServer::jobsAfter(firstJob)) {
        EXPECT_TRUE(job.state == IPP_JSTATE_HELD ||
                    (job.queue == kRawQueue && GetParam().cutSent && job.finished()))
            << job.queue.toStdString() << " job " << job.id << " in state " << job.state;
    }
    // What either printer gets of the press, once all the server had for it has come.
    const std::optional<QList<QByteArray>> cuts = cutter.jobsAheadOfMarker(kRawQueue);
    const std::optional<QList<QByteArray>> pages = office.jobsAheadOfMarker(kDefaultQueue);
    ASSERT_TRUE(cuts && pages) << "a marker job did not come";
    EXPECT_EQ(*cuts, GetParam().cutSent ? QList<QByteArray>{kFullCut} : QList<QByteArray>{});
    EXPECT_TRUE(pages->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryRequest, PrintOnAWedgedServer,
    ::testing::Values(
        WedgeCase{"FindingTheReceiptPrinter", 0, false, QStringLiteral("没有发现 Norim Printer !")},
        WedgeCase{"CreatingTheCutJob", 1, false, QStringLiteral("没有发现 Norim Printer !")},
        WedgeCase{"SendingTheCut", 2, false, QStringLiteral("没有发现 Norim Printer !")},
        WedgeCase{"AskingTheDefaultPrinter", 3, true,
                  QStringLiteral("There is no default printer currently selected.")},
        WedgeCase{"AskingItsPageSetup", 4, true, QStringLiteral("Printer is not currently printing.")},
        WedgeCase{"CreatingThePictureJob", 5, true, QStringLiteral("Printer is not currently printing.")},
        WedgeCase{"SendingThePicture", 6, true, QStringLiteral("Printer is not currently printing.")}),
    [](const auto& info) { return std::string(info.param.name); });

// Print failures on the real server: the operator's box, and no picture job.
struct PrintFailure
{
    const char* name;
    std::function<void()> breakServer;
    bool deadServer;
    QByteArray cutSent;
    QString box;
};

void PrintTo(const PrintFailure& c, std::ostream* os)
{
    *os << c.name;
}

class PrintFailsWhen : public PrintPageTest, public ::testing::WithParamInterface<PrintFailure>
{
};

TEST_P(PrintFailsWhen, ShowsTheBoxAndMakesNoPictureJob)
{
    writePicture(QStringLiteral("kv3.bmp"), kPictureSize);
    start();
    GetParam().breakServer();
    const QString deadSocket =
        QFileInfo(testServer::socketPath()).dir().filePath(QStringLiteral("nobody-listens.sock"));
    const qsizetype jobsBefore = testServer::jobs().size();
    {
        std::optional<testServer::ServerOverride> override;
        if (GetParam().deadServer)
            override.emplace(QFile::encodeName(deadSocket));
        controlsOf(*kv3).btnPrint->click();
    }

    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0].text, GetParam().box);
    const qsizetype cuts = GetParam().cutSent.isEmpty() ? 0 : 1;
    ASSERT_TRUE(cutter.waitForJobs(cuts));
    EXPECT_EQ(cutter.jobs().size(), cuts);
    if (cuts) {
        EXPECT_EQ(cutter.jobs().first(), GetParam().cutSent);
    }
    EXPECT_EQ(testServer::jobs().size(), jobsBefore + cuts);
    EXPECT_TRUE(office.jobs().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintFailsWhen,
    ::testing::Values(
        PrintFailure{"NoReceiptPrinter",
                     [] { testServer::remove(kRawQueue); },
                     false,
                     {},
                     QStringLiteral("没有发现 Norim Printer !")},
        PrintFailure{"ReceiptPrinterStopped",
                     [] { ASSERT_TRUE(testServer::stop(kRawQueue)); },
                     false,
                     {},
                     QStringLiteral("没有发现 Norim Printer !")},
        PrintFailure{"ReceiptPrinterRejectingJobs",
                     [] { ASSERT_TRUE(testServer::rejectJobs(kRawQueue)); },
                     false,
                     {},
                     QStringLiteral("没有发现 Norim Printer !")},
        PrintFailure{"ServerNotRunning", [] {}, true, {}, QStringLiteral("没有发现 Norim Printer !")},
        PrintFailure{"NoDefaultPrinter", [] { testServer::remove(kDefaultQueue); }, false, kFullCut,
                     QStringLiteral("There is no default printer currently selected.")},
        PrintFailure{"DefaultPrinterRejectingJobs",
                     [] { ASSERT_TRUE(testServer::rejectJobs(kDefaultQueue)); }, false, kFullCut,
                     QStringLiteral("Printer is not currently printing.")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The print page: the picture list filled at start-up from the folder "Image", and the
// print button against the private CUPS server, where the receipt printer's queue and
// the default queue each send to a capture of their own.
#include "GuiTestSupport.h"
#include "RepaintCounter.h"
#include "forms/MainFormUi.h"
#include "printing/PrintServer.h"
#include "tests/fakes/PrintCapture.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTransform>
#include <QtEndian>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv3::test;

namespace {

const QString kRawQueue = QStringLiteral("Norim_Printer");
const QString kDefaultQueue = QStringLiteral("Office_Laser");
const QString kOtherQueue = QStringLiteral("Back_Office");
const QString kCounterQueue = QStringLiteral("Counter_Printer");
const QByteArray kFullCut = QByteArray::fromHex("1d560149");
const QByteArray kHalfCut = QByteArray::fromHex("1d560048");
// Odd sizes, so that a picture printed scaled or another picture is told apart.
const QSize kPictureSize{37, 23};
const QSize kOtherPictureSize{19, 11};

// What the default queue received, as far as the tests look into the PDF: its page
// objects and page size, the pixel size of every image it holds, and where each image
// is drawn, in points from the page's top-left corner.
struct PdfContent
{
    int pages = -1;
    QSizeF mediaBox;
    QList<QSize> images;
    QList<QRectF> drawn;
};

QByteArray inflate(const QByteArray& stream)
{
    QByteArray sized(4, '\0');
    qToBigEndian(quint32(stream.size() * 64 + 1024), sized.data());
    return qUncompress(sized + stream);
}

// Follows q, Q and cm through a content stream and gives the rectangle, in the PDF's
// own points (y up), of every XObject drawn with Do.
QList<QRectF> drawnRects(const QByteArray& content)
{
    QList<QRectF> rects;
    QList<QTransform> saved;
    QTransform ctm;
    QList<double> operands;
    for (const QByteArray& token : content.simplified().split(' ')) {
        bool isNumber = false;
        const double value = token.toDouble(&isNumber);
        if (isNumber) {
            operands << value;
            continue;
        }
        if (token == "q") {
            saved << ctm;
        } else if (token == "Q" && !saved.isEmpty()) {
            ctm = saved.takeLast();
        } else if (token == "cm" && operands.size() >= 6) {
            const auto m = operands.mid(operands.size() - 6);
            ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
        } else if (token == "Do") {
            rects << ctm.mapRect(QRectF(0, 0, 1, 1));
        }
        if (!token.startsWith('/'))
            operands.clear();
    }
    return rects;
}

PdfContent readPdf(const QByteArray& document)
{
    PdfContent content;
    if (!document.startsWith("%PDF-"))
        return content;
    content.pages = 0;
    // Qt writes no object streams, so every dictionary is plain text; streams are
    // deflated.
    static const QRegularExpression object(QStringLiteral(R"(\d+ 0 obj\s*(<<.*?>>)\s*(stream\r?\n)?)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page(?![A-Za-z]))"));
    static const QRegularExpression mediaBox(
        QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
    static const QRegularExpression image(QStringLiteral(R"(/Subtype\s*/Image(?![A-Za-z]))"));
    static const QRegularExpression width(QStringLiteral(R"(/Width\s+(\d+))"));
    static const QRegularExpression height(QStringLiteral(R"(/Height\s+(\d+))"));
    const QString text = QString::fromLatin1(document);
    QList<QRectF> drawn;
    for (auto it = object.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString dictionary = match.captured(1);
        if (page.match(dictionary).hasMatch()) {
            ++content.pages;
            const QRegularExpressionMatch box = mediaBox.match(dictionary);
            content.mediaBox = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble());
        }
        if (image.match(dictionary).hasMatch()) {
            content.images << QSize(width.match(dictionary).captured(1).toInt(),
                                    height.match(dictionary).captured(1).toInt());
        } else if (match.hasCaptured(2)) {
            const qsizetype begin = match.capturedEnd();
            const QByteArray stream = document.mid(begin, document.indexOf("endstream", begin) - begin);
            drawn << drawnRects(inflate(stream));
        }
    }
    for (const QRectF& r : drawn)
        content.drawn << QRectF(r.x(), content.mediaBox.height() - r.bottom(), r.width(), r.height());
    return content;
}

QString describe(const QList<QRectF>& rects)
{
    QStringList parts;
    for (const QRectF& r : rects)
        parts << QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.join(QStringLiteral("; "));
}

// The page a queue gives the picture: the printer's resolution and the page with the
// top-left corner of its printable area, in points. The tool prints whole points of
// page and margin, so those are compared to within one point; the picture's own size
// in dots follows the resolution exactly.
struct PageOfQueue
{
    double dpiX;
    double dpiY;
    QSizeF pagePt;
    QPointF originPt;
};

// A queue without a driver states nothing: the tool's fallback of 203 dpi on an A4
// page printable to its edges.
const PageOfQueue kRawQueuePage{203, 203, {595, 842}, {0, 0}};

// The one picture, one printer dot per pixel, its top-left corner at the origin of the
// printable area.
void expectPictureOnPage(const PdfContent& page, QSize picture, const PageOfQueue& queue)
{
    EXPECT_EQ(page.pages, 1);
    EXPECT_EQ(page.images, QList<QSize>{picture});
    EXPECT_NEAR(page.mediaBox.width(), queue.pagePt.width(), 1.0);
    EXPECT_NEAR(page.mediaBox.height(), queue.pagePt.height(), 1.0);
    ASSERT_EQ(page.drawn.size(), 1) << describe(page.drawn).toStdString();
    const QRectF& drawn = page.drawn.first();
    EXPECT_NEAR(drawn.x(), queue.originPt.x(), 1.0) << describe(page.drawn).toStdString();
    EXPECT_NEAR(drawn.y(), queue.originPt.y(), 1.0) << describe(page.drawn).toStdString();
    EXPECT_NEAR(drawn.width(), picture.width() * 72.0 / queue.dpiX, 0.01)
        << describe(page.drawn).toStdString();
    EXPECT_NEAR(drawn.height(), picture.height() * 72.0 / queue.dpiY, 0.01)
        << describe(page.drawn).toStdString();
}

// The names of a folder in the order the file system hands them out.
QStringList directoryOrder(const QString& path)
{
    QStringList names;
    DIR* dir = opendir(QFile::encodeName(path).constData());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir))
        names << QFile::decodeName(entry->d_name);
    closedir(dir);
    return names;
}

void writeBitmap(const QString& path, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path, "BMP"));
}

void writeNonsense(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM\x10\x00\x00\x00garbage, not a bitmap");
}

class PrintPageTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_FALSE(testServer::socketPath().isEmpty()) << "CUPS_SERVER names no test server";
        ASSERT_TRUE(testServer::addRawQueue(kRawQueue, cutter.deviceUri()));
        ASSERT_TRUE(testServer::addRawQueue(kDefaultQueue, office.deviceUri()));
        ASSERT_TRUE(testServer::setDefault(kDefaultQueue));
        // Every test lays out its own picture folder.
        ASSERT_TRUE(QDir(pictureFolder()).removeRecursively());
        ASSERT_TRUE(QDir(workDir.path()).mkdir(QStringLiteral("Image")));
    }
    void TearDown() override
    {
        kv3.reset();
        kv3::setPrintServerTimeout({});
        // Removing a queue also ends any job a wedged test left in it.
        for (const QString& queue : {kRawQueue, kDefaultQueue, kOtherQueue, kCounterQueue})
            testServer::remove(queue);
        GuiTest::TearDown();
    }

    QString pictureFolder() const { return workDir.filePath(QStringLiteral("Image")); }

    void writePicture(const QString& name, QSize size) { writeBitmap(pictureFolder() + u'/' + name, size); }
    void writeCorruptBitmap(const QString& name) { writeNonsense(pictureFolder() + u'/' + name); }

    // Start-up as the tool does it, in the test's folder; the window opens afterwards.
    void start()
    {
        kv3 = makeMainWindow();
        boxesBeforeShow = errorBoxes.size();
        kv3->show();
        controlsOf(*kv3).btnShowPrintf->click();
    }

    QComboBox& pictureList() const { return *controlsOf(*kv3).cbbPrintImage; }
    QSize previewSize() const { return controlsOf(*kv3).Image->pixmap().size(); }

    // Moves the list's selection with the arrow keys, as an operator with the keyboard.
    void chooseWithKeys(int index)
    {
        QComboBox& list = pictureList();
        list.setFocus();
        while (list.currentIndex() != index) {
            const int key = list.currentIndex() < index ? Qt::Key_Down : Qt::Key_Up;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&list, &press);
        }
    }

    // Opens the list's popup and clicks the item, as an operator with the mouse.
    void chooseWithMouse(int index)
    {
        QComboBox& list = pictureList();
        list.showPopup();
        QAbstractItemView* view = list.view();
        ASSERT_TRUE(view->isVisible());
        const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &click);
        }
        ASSERT_FALSE(view->isVisible()) << "the popup closes on the click";
    }

    QList<int> jobIdsOf(const QString& queue) const
    {
        QList<int> ids;
        for (const CupsJob& job : testServer::jobs()) {
            if (job.queue == queue)
                ids << job.id;
        }
        return ids;
    }

    // One press of the print button, expecting the cut on the receipt printer and then
    // one picture page on the default queue; returns that page.
    PdfContent printAndReceive(const QByteArray& cut, PrintCapture& destination, const QString& queue)
    {
        const qsizetype cutsBefore = cutter.jobs().size();
        const qsizetype pagesBefore = destination.jobs().size();
        controlsOf(*kv3).btnPrint->click();
        EXPECT_TRUE(cutter.waitForJobs(cutsBefore + 1));
        EXPECT_TRUE(destination.waitForJobs(pagesBefore + 1));
        if (cutter.jobs().size() != cutsBefore + 1 || destination.jobs().size() != pagesBefore + 1) {
            ADD_FAILURE() << "cut jobs " << cutter.jobs().size() - cutsBefore << ", picture jobs "
                          << destination.jobs().size() - pagesBefore;
            return {};
        }
        EXPECT_EQ(cutter.jobs().last(), cut);
        const QList<int> cuts = jobIdsOf(kRawQueue);
        const QList<int> pages = jobIdsOf(queue);
        if (!cuts.isEmpty() && !pages.isEmpty()) {
            EXPECT_LT(cuts.last(), pages.last()) << "the cut goes out before the picture";
        }
        return readPdf(destination.jobs().last());
    }

    PrintCapture cutter;
    PrintCapture office;
    std::unique_ptr<TKV3> kv3;
    size_t boxesBeforeShow = 0;
};

TEST_F(PrintPageTest, ListsTheBitmapFilesInDirectoryOrderAndPreviewsTheFirst)
{
    writePicture(QStringLiteral("a.BMP"), kPictureSize);
    writePicture(QStringLiteral("b.bmp"), kOtherPictureSize);
    writePicture(QStringLiteral("x.BMPX"), kOtherPictureSize);
    writePicture(QStringLiteral("bmp"), kOtherPictureSize);
    ASSERT_TRUE(QDir(pictureFolder()).mkdir(QStringLiteral("c.BMP")));

    start();

    QStringList expected;
    for (const QString& name : directoryOrder(pictureFolder())) {
        if (name == QLatin1String("a.BMP") || name == QLatin1String("b.bmp"))
            expected << QStringLiteral("Image\\") + name;
    }
    QStringList listed;
    for (int i = 0; i < pictureList().count(); ++i)
        listed << pictureList().itemText(i);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(pictureList().currentIndex(), 0);
    EXPECT_EQ(previewSize(),
              expected.first().endsWith(QLatin1String("a.BMP")) ? kPictureSize : kOtherPictureSize);
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(PrintPageTest, PrintsTheCutOfTheChosenModeThenThePictureAtItsOwnSize)
{
    writePicture(QStringLiteral("kv3.bmp"), kPictureSize);
    start();
    const Controls ui = controlsOf(*kv3);
    ASSERT_TRUE(ui.rbPrintAll->isChecked());

    expectPictureOnPage(printAndReceive(kFullCut, office, kDefaultQueue), kPictureSize, kRawQueuePage);
    ui.rbPrintHalf->click();
    expectPictureOnPage(printAndReceive(kHalfCut, office, kDefaultQueue), kPictureSize, kRawQueuePage);
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(PrintPageTest, ADefaultPrinterChosenWhileRunningGetsThePicture)
{
    writePicture(QStringLiteral("kv3.bmp"), kPictureSize);
    start();
    EXPECT_EQ(printAndReceive(kFullCut, office, kDefaultQueue).pages, 1);

    PrintCapture backOffice;
    ASSERT_TRUE(testServer::addRawQueue(kOtherQueue, backOffice.deviceUri()));
    ASSERT_TRUE(testServer::setDefault(kOtherQueue));
    expectPictureOnPage(printAndReceive(kFullCut, backOffice, kOtherQueue), kPictureSize, kRawQueuePage);
    EXPECT_EQ(office.jobs().size(), 1);
    EXPECT_TRUE(errorBoxes.empty());
}

// The folder states that leave the preview empty at start-up; the print still cuts and
// puts out an empty page.
struct StartUpCase
{
    const char* name;
    std::function<void(const QString& folder)> layOut;
    QStringList items;
    int selected;
    QString box;
};

void PrintTo(const StartUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class PictureFolderAtStartUp : public PrintPageTest, public ::testing::WithParamInterface<StartUpCase>
{
};

TEST_P(PictureFolderAtStartUp, ShowsItsErrorBeforeTheWindowAndPrintsAnEmptyPage)
{
    GetParam().layOut(pictureFolder());
    start();

    ASSERT_EQ(boxesBeforeShow, 1u);
    EXPECT_EQ(errorBoxes[0].text, GetParam().box);
    QStringList listed;
    for (int i = 0; i < pictureList().count(); ++i)
        listed << pictureList().itemText(i);
    EXPECT_EQ(listed, GetParam().items);
    EXPECT_EQ(pictureList().currentIndex(), GetParam().selected);
    EXPECT_TRUE(controlsOf(*kv3).Image->pixmap().isNull());

    const PdfContent page = printAndReceive(kFullCut, office, kDefaultQueue);
    EXPECT_EQ(page.pages, 1);
    EXPECT_TRUE(page.images.isEmpty());
    EXPECT_TRUE(page.drawn.isEmpty());
    EXPECT_EQ(errorBoxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureFolderAtStartUp,
    ::testing::Values(StartUpCase{"EmptyFolder",
                                  [](const QString&) {},
                                  {QStringLiteral("没有图案文件")},
                                  0,
                                  QStringLiteral("Unknown picture file extension (.)")},
                      StartUpCase{"NoFolder",
                                  [](const QString& folder) { QDir(folder).removeRecursively(); },
                                  {},
                                  -1,
                                  QStringLiteral("The specified path was not found.")},
                      StartUpCase{"CorruptFirstBitmap",
                                  [](const QString& folder) { writeNonsense(folder + "/bad.bmp"); },
                                  {QStringLiteral("Image\\bad.bmp")},
                                  0,
                                  QStringLiteral("Bitmap image is not valid.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintPageTest, ChoosingAPictureThatDoesNotLoadKeepsThePrevious)
{
    writePicture(QStringLiteral("good.bmp"), kPictureSize);
    writeCorruptBitmap(QStringLiteral("broken.bmp"));
    start();
    const int good = pictureList().findText(QStringLiteral("Image\\good.bmp"));
    const int broken = pictureList().findText(QStringLiteral("Image\\broken.bmp"));
    ASSERT_GE(good, 0);
    ASSERT_GE(broken, 0);
    // Whichever the file system lists first was loaded at start-up; make the good one
    // the preview, then choose the broken one.
    chooseWithKeys(good);
    ASSERT_EQ(previewSize(), kPictureSize);
    errorBoxes.clear();

    chooseWithKeys(broken);

    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0].text, QStringLiteral("Bitmap image is not valid."));
    EXPECT_EQ(previewSize(), kPictureSize);
    expectPictureOnPage(printAndReceive(kFullCut, office, kDefaultQueue), kPictureSize, kRawQueuePage);
}

TEST_F(PrintPageTest, ChoosingAnotherPictureWithTheMousePreviewsAndPrintsIt)
{
    writePicture(QStringLiteral("first.bmp"), kPictureSize);
    writePicture(QStringLiteral("second.bmp"), kOtherPictureSize);
    start();
    const int other = pictureList().currentIndex() == 0 ? 1 : 0;
    const QSize otherSize = pictureList().itemText(other).endsWith(QLatin1String("second.bmp"))
                                ? kOtherPictureSize
                                : kPictureSize;

    chooseWithMouse(other);

    EXPECT_EQ(previewSize(), otherSize);
    expectPictureOnPage(printAndReceive(kFullCut, office, kDefaultQueue), otherSize, kRawQueuePage);
    EXPECT_TRUE(errorBoxes.empty());
}

// A pipe named like a picture would block the load for ever; a name copied from a
// Chinese Windows disk is no UTF-8 but is listed readably and loaded by its bytes.
TEST_F(PrintPageTest, SkipsAPipeAndListsAndLoadsANameThatIsNotUtf8)
{
    const QByteArray folder = QFile::encodeName(pictureFolder());
    const QByteArray gbkName = "\xb2\xe2\xca\xd4.bmp"; // 测试.bmp in code page 936
    // Qt's own removal of the folder does not see a name that is no UTF-8.
    const auto removeIt = qScopeGuard([&] { ::unlink(folder + '/' + gbkName); });
    ASSERT_EQ(mkfifo(folder + "/A.BMP", 0600), 0);
    QImage picture(kOtherPictureSize, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "BMP"));
    QFile file;
    ASSERT_TRUE(file.open(::open(folder + '/' + gbkName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600),
                          QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    ASSERT_EQ(file.write(bitmap), bitmap.size());
    file.close();
    writePicture(QStringLiteral("plain.bmp"), kPictureSize);

    start();

    QStringList listed;
    for (int i = 0; i < pictureList().count(); ++i)
        listed << pictureList().itemText(i);
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Image\\plain.bmp"), QStringLiteral("Image\\测试.bmp")}));
    chooseWithKeys(pictureList().findText(QStringLiteral("Image\\测试.bmp")));
    EXPECT_EQ(previewSize(), kOtherPictureSize);
    EXPECT_TRUE(errorBoxes.empty());
    expectPictureOnPage(printAndReceive(kFullCut, office, kDefaultQueue), kOtherPictureSize, kRawQueuePage);
}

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
    const qsizetype cuts = GetParam().cutSent ? 1 : 0;
    EXPECT_TRUE(cutter.waitForReceived(cuts));
    EXPECT_EQ(cutter.jobs(), GetParam().cutSent ? QList<QByteArray>{kFullCut} : QList<QByteArray>{});
    for (const CupsJob& job : testServer::jobsAfter(firstJob)) {
        EXPECT_TRUE(job.state == IPP_JSTATE_HELD || (job.queue == kRawQueue && cuts && job.finished()))
            << job.queue.toStdString() << " job " << job.id << " in state " << job.state;
    }
    EXPECT_TRUE(office.jobs().isEmpty());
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

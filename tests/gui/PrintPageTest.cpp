// SPDX-License-Identifier: GPL-3.0-or-later
// The print page: the picture list filled at start-up from the folder "Image", the
// preview, and the print button's cut and picture.
#include "PrintPageFixture.h"

namespace {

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

    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 2);
    for (const kv3::TestRun& run : runs) {
        EXPECT_EQ(run.test, "picture");
        EXPECT_EQ(run.outcome, kv3::Outcome::Pass);
        ASSERT_EQ(run.steps.size(), 1);
    }
    EXPECT_EQ(measurementsOf(runs[0].steps[0]), "picture=Image\\kv3.bmp cut=full");
    EXPECT_EQ(measurementsOf(runs[1].steps[0]), "picture=Image\\kv3.bmp cut=half");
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
    // The list goes back to the picture that is shown and printed.
    EXPECT_EQ(pictureList().currentIndex(), good);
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

} // namespace

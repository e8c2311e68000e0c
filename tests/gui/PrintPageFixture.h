// SPDX-License-Identifier: GPL-3.0-or-later
// The print page's tests against the private CUPS server: the receipt printer's queue
// and the default queue each send to a capture of their own, and the PDF the default
// queue receives is read back to see where and how large the picture landed.
#pragma once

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

inline const QString kRawQueue = QStringLiteral("Norim_Printer");
inline const QString kDefaultQueue = QStringLiteral("Office_Laser");
inline const QString kOtherQueue = QStringLiteral("Back_Office");
inline const QString kCounterQueue = QStringLiteral("Counter_Printer");
inline const QByteArray kFullCut = QByteArray::fromHex("1d560149");
inline const QByteArray kHalfCut = QByteArray::fromHex("1d560048");
// Odd sizes, so that a picture printed scaled or another picture is told apart.
inline const QSize kPictureSize{37, 23};
inline const QSize kOtherPictureSize{19, 11};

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
PdfContent readPdf(const QByteArray& document);
QString describe(const QList<QRectF>& rects);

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
inline const PageOfQueue kRawQueuePage{203, 203, {595, 842}, {0, 0}};

// The one picture, one printer dot per pixel, its top-left corner at the origin of the
// printable area.
void expectPictureOnPage(const PdfContent& page, QSize picture, const PageOfQueue& queue);
// The names of a folder in the order the file system hands them out.
QStringList directoryOrder(const QString& path);
void writeBitmap(const QString& path, QSize size);
void writeNonsense(const QString& path);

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
        kv3 = makeRecordingWindow();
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
            const int before = list.currentIndex();
            const int key = before < index ? Qt::Key_Down : Qt::Key_Up;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&list, &press);
            // A picture that does not load sends the list back to the one shown.
            if (list.currentIndex() == before)
                return;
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "CupsJob.h"
#include "DefaultDestinationQuery.h"
#include "PageSetup.h"
#include "PictureJob.h"
#include "PrintServer.h"
#include "ServerWait.h"
#include "base/Kv3Error.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

namespace kv3 {

namespace {

// The PDF's own unit; the page is drawn in these device pixels and scaled per axis to
// the printer's dots.
constexpr int kPdfResolution = 1200;

const char* const kPdfFormat = "application/pdf";

[[noreturn]] void raiseNoDefaultPrinter()
{
    throw Kv3Error(kNoDefaultPrinter, ErrorKind::NotReady);
}

[[noreturn]] void raiseNotPrinting()
{
    throw Kv3Error(QStringLiteral("Printer is not currently printing"));
}

QPageLayout layoutOf(const PageSetup& setup)
{
    const QPageSize page(setup.pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(page, QPageLayout::Portrait, setup.marginsMm, QPageLayout::Millimeter);
    // Margins that leave no printable area are the queue's mistake; print to the edges.
    if (!layout.isValid() || layout.paintRect(QPageLayout::Millimeter).isEmpty())
        layout = QPageLayout(page, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
    return layout;
}

struct Destination
{
    QByteArray queue;
    PageSetup setup;
};

enum class LookUp
{
    Found,
    NoDefault,
    NotPrinting
};

// The picture on one PDF page laid out as setup says: its top-left corner at the origin
// of the printable area, each pixel one printer dot (1/dpiX inch across, 1/dpiY inch
// down). A null picture gives an empty page.
QByteArray renderPicturePage(const QImage& picture, const PageSetup& setup)
{
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(layoutOf(setup));
        QPainter painter(&writer);
        if (!picture.isNull()) {
            painter.scale(kPdfResolution / setup.dpiX, kPdfResolution / setup.dpiY);
            painter.drawImage(QPoint(0, 0), picture);
        }
    }
    return document;
}

} // namespace

void printPictureOnDefaultDestination(const QImage& picture)
{
    const ServerAddress address = ServerAddress::ofThisThread();
    std::unique_ptr<ServerConnection> server;
    Destination destination;
    const LookUp found = awaitOffThread([&] {
        server = std::make_unique<ServerConnection>(address);
        const std::optional<PrintDestination> named = queryDefaultDestination(*server);
        if (!named)
            return LookUp::NoDefault;
        // A queue that refuses jobs would drop the page without a word.
        if (!named->acceptingJobs)
            return LookUp::NotPrinting;
        destination.queue = named->name.toUtf8();
        const std::optional<PageSetup> setup = queryPageSetup(*server, destination.queue);
        if (!setup)
            return LookUp::NotPrinting;
        destination.setup = *setup;
        return LookUp::Found;
    });
    if (found == LookUp::NoDefault)
        raiseNoDefaultPrinter();
    if (found == LookUp::NotPrinting)
        raiseNotPrinting();

    const QByteArray document = renderPicturePage(picture, destination.setup);
    const bool printed = awaitOffThread([&] {
        server->startCall();
        CupsJob job(*server, destination.queue);
        return job.create(QString()) && job.startDocument(kPdfFormat) &&
               job.write(document.constData(), size_t(document.size())) && job.finish();
    });
    if (!printed)
        raiseNotPrinting();
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultPrinter.h"
#include "PictureJob.h"
#include "base/Kv3Error.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace kv3 {

void printPictureOnDefaultDestination(const QImage& picture)
{
    const std::optional<PrintDestination> destination = defaultPrintDestination();
    if (!destination)
        throw Kv3Error(kNoDefaultPrinter, ErrorKind::NotReady);
    // A paused or failed printer would hold the page without a word.
    if (!destination->acceptingJobs)
        throw Kv3Error(QStringLiteral("Printer is not currently printing"));
    // The printer's own device resolution: one printer dot per picture pixel.
    QPrinter printer(QPrinterInfo::printerInfo(destination->name), QPrinter::HighResolution);
    printer.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Kv3Error(QStringLiteral("Printer is not currently printing"));
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
    if (!painter.end())
        throw Kv3Error(QStringLiteral("Printer is not currently printing"));
}

} // namespace kv3

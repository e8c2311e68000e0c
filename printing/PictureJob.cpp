#include "PictureJob.h"

#include "DefaultPrinter.h"
#include "base/Kv3Error.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace kv3 {

void printPicture(const QImage& picture)
{
    const std::optional<PrintDestination> destination = defaultPrintDestination();
    if (!destination)
        throw Kv3Error(QStringLiteral("There is no default printer currently selected"));
    // The print engine drops a job the queue refuses without a word, so refuse it here.
    if (!destination->acceptingJobs)
        throw Kv3Error(QStringLiteral("Printer is not currently printing"));
    QPrinter printer(QPrinterInfo::printerInfo(destination->name), QPrinter::HighResolution);
    printer.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Kv3Error(QStringLiteral("Printer is not currently printing"));
    // One printer pixel per picture pixel, at the origin of the printable area.
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
    if (!painter.end())
        throw Kv3Error(QStringLiteral("Printer is not currently printing"));
}

} // namespace kv3

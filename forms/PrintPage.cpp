// Print page: the test pictures, the cutter and the picture print.
#include "MainForm.h"
#include "MainFormUi.h"
#include "link/Kv3Error.h"
#include "printing/DefaultPrinter.h"
#include "printing/PictureList.h"
#include "printing/PrintRawData.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <cstring>

namespace {

const QString kNoPictureFile = QStringLiteral("没有图案文件");

// A picture file named as the list shows it ("Image\a.BMP") on this platform's disk.
QString diskPath(const QString& listed)
{
    return QDir::current().absoluteFilePath(QDir::fromNativeSeparators(QString(listed).replace(u'\\', u'/')));
}

QImage loadBitmap(const QString& listed)
{
    const QString extension = QFileInfo(QString(listed).replace(u'\\', u'/')).suffix();
    if (extension.compare(QLatin1String("bmp"), Qt::CaseInsensitive) != 0)
        throw kv3::Kv3Error(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
    const QString path = diskPath(listed);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw kv3::Kv3Error(
            QStringLiteral("Cannot open file \"%1\". %2")
                .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    QImageReader reader(&file, "bmp");
    QImage image = reader.read();
    if (image.isNull())
        throw kv3::Kv3Error(QStringLiteral("Bitmap image is not valid"));
    return image;
}

} // namespace

void TKV3::fillPictureList()
{
    const QStringList pictures = kv3::listPictureFolder(QDir::currentPath());
    ui->cbbPrintImage->addItems(pictures);
    if (ui->cbbPrintImage->count() == 0)
        ui->cbbPrintImage->addItem(kNoPictureFile);
    ui->cbbPrintImage->setCurrentIndex(0);
    cbbPrintImageChange(nullptr);
}

void TKV3::cbbPrintImageChange(QObject* /*Sender*/)
{
    // A load that fails leaves the previous picture in place.
    m_picture = loadBitmap(ui->cbbPrintImage->currentText());
    ui->Image->setPixmap(QPixmap::fromImage(m_picture));
}

void TKV3::btnPrintClick(QObject* /*Sender*/)
{
    uint8_t cut[4] = {0x1D, 0x56, 0x00, 0x00};
    if (ui->rbPrintAll->isChecked()) {
        cut[2] = 0x01;
        cut[3] = 0x49;
    } else {
        cut[2] = 0x00;
        cut[3] = 0x48;
    }
    kv3::PrintRawData(kv3::kRawPrinterName, kv3::kRawDocumentName, cut, sizeof cut);
    printPicture(m_picture);
}

void TKV3::printPicture(const QImage& picture)
{
    const std::optional<kv3::PrintDestination> destination = kv3::defaultPrintDestination();
    if (!destination)
        throw kv3::Kv3Error(QStringLiteral("There is no default printer currently selected"));
    // The print engine drops a job the queue refuses without a word, so refuse it here.
    if (!destination->acceptingJobs)
        throw kv3::Kv3Error(QStringLiteral("Printer is not currently printing"));
    QPrinter printer(QPrinterInfo::printerInfo(destination->name), QPrinter::HighResolution);
    printer.setFullPage(false);
    QPainter painter;
    if (!painter.begin(&printer))
        throw kv3::Kv3Error(QStringLiteral("Printer is not currently printing"));
    // One printer pixel per picture pixel, at the origin of the printable area.
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
    if (!painter.end())
        throw kv3::Kv3Error(QStringLiteral("Printer is not currently printing"));
}

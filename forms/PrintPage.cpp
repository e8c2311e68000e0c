// Print page: the test pictures, the cutter and the picture print.
#include "MainForm.h"
#include "MainFormUi.h"
#include "printing/PictureFile.h"
#include "printing/PictureJob.h"
#include "printing/PictureList.h"
#include "printing/PrintRawData.h"

#include <QDir>
#include <QFile>

namespace {

const QString kNoPictureFile = QStringLiteral("没有图案文件");

// The file an entry of the list stands for: a listed picture by its name on disk, which
// its text may only show approximately; any other text as a path of its own.
QByteArray pathOf(const QComboBox& list)
{
    const QVariant diskName = list.currentData();
    if (diskName.typeId() == QMetaType::QByteArray)
        return kv3::picturePath(QDir::currentPath(), diskName.toByteArray());
    const QString text = list.currentText().replace(u'\\', u'/');
    return QFile::encodeName(QDir::current().absoluteFilePath(text));
}

} // namespace

void TKV3::fillPictureList()
{
    for (const kv3::PictureEntry& picture : kv3::listPictureFolder(QDir::currentPath()))
        ui->cbbPrintImage->addItem(picture.listed, picture.diskName);
    if (ui->cbbPrintImage->count() == 0)
        ui->cbbPrintImage->addItem(kNoPictureFile);
    ui->cbbPrintImage->setCurrentIndex(0);
    cbbPrintImageChange(nullptr);
}

void TKV3::cbbPrintImageChange(QObject* /*Sender*/)
{
    // A load that fails leaves the previous picture in place.
    m_picture = kv3::loadPictureFile(pathOf(*ui->cbbPrintImage));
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
    // One printer dot per picture pixel, at the origin of the printable area.
    kv3::printPictureOnDefaultDestination(picture);
}

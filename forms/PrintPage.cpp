#include "PrintPage.h"

#include "Handlers.h"
#include "base/Kv3Error.h"
#include "printing/PictureJob.h"
#include "printing/PictureList.h"
#include "procedures/PrinterTests.h"
#include "ui_PrintPage.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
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

PrintPage::PrintPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::PrintPage>())
{
    ui->setupUi(this);
    kv3::onClick(ui->btnPrint, this, [this] { btnPrintClick(); });
    // activated, not currentIndexChanged: the list's own filling must not load a picture.
    connect(ui->cbbPrintImage, &QComboBox::activated, this,
            [this] { kv3::guarded([&] { cbbPrintImageChange(); }); });
}

PrintPage::~PrintPage() = default;

void PrintPage::fillPictureList()
{
    const QStringList pictures = kv3::listPictureFolder(QDir::currentPath());
    ui->cbbPrintImage->addItems(pictures);
    if (ui->cbbPrintImage->count() == 0)
        ui->cbbPrintImage->addItem(kNoPictureFile);
    ui->cbbPrintImage->setCurrentIndex(0);
    cbbPrintImageChange();
}

void PrintPage::cbbPrintImageChange()
{
    // A load that fails leaves the previous picture in place.
    m_picture = loadBitmap(ui->cbbPrintImage->currentText());
    ui->Image->setPixmap(QPixmap::fromImage(m_picture));
}

void PrintPage::btnPrintClick()
{
    kv3::printReceiptTest(ui->rbPrintAll->isChecked() ? kv3::CutMode::Full : kv3::CutMode::Half, m_picture);
}

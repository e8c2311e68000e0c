// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintPage.h"

#include "Handlers.h"
#include "printing/PictureFile.h"
#include "printing/PictureList.h"
#include "procedures/PrinterProcedures.h"
#include "recording/RunRecording.h"
#include "ui_PrintPage.h"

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

PrintPage::PrintPage(kv3::RunRecording& records, QWidget* parent)
    : TestPage(parent), ui(std::make_unique<Ui::PrintPage>()), m_records(records)
{
    ui->setupUi(this);
    onTest(ui->btnPrint, kv3::stepCaption(kv3::step::kPicture), [this] {
        btnPrintClick();
        return std::optional(kv3::Verdict::pass());
    });
    // activated, not currentIndexChanged: the list's own filling must not load a picture.
    connect(ui->cbbPrintImage, &QComboBox::activated, this,
            [this] { kv3::guarded([&] { cbbPrintImageChange(); }); });
}

PrintPage::~PrintPage() = default;

void PrintPage::fillPictureList()
{
    for (const kv3::PictureEntry& picture : kv3::listPictureFolder(QDir::currentPath()))
        ui->cbbPrintImage->addItem(picture.listed, picture.diskName);
    if (ui->cbbPrintImage->count() == 0)
        ui->cbbPrintImage->addItem(kNoPictureFile);
    ui->cbbPrintImage->setCurrentIndex(0);
    cbbPrintImageChange();
}

void PrintPage::cbbPrintImageChange()
{
    // A load that fails leaves the previous picture in place, and the list goes back to
    // that picture's entry: the list names what the preview shows and Print prints.
    try {
        m_picture = kv3::loadPictureFile(pathOf(*ui->cbbPrintImage));
    } catch (...) {
        if (m_loadedIndex >= 0)
            ui->cbbPrintImage->setCurrentIndex(m_loadedIndex);
        throw;
    }
    m_loadedIndex = ui->cbbPrintImage->currentIndex();
    ui->Image->setPixmap(QPixmap::fromImage(m_picture));
}

void PrintPage::btnPrintClick()
{
    // The cut first; the picture, one printer dot per pixel, only when the cut went out.
    const bool full = ui->rbPrintAll->isChecked();
    m_records.record([&] {
        kv3::printReceiptTest(full ? kv3::CutMode::Full : kv3::CutMode::Half, m_picture);
        return kv3::PicturePrinted{ui->cbbPrintImage->currentText(),
                                   full ? QStringLiteral("full") : QStringLiteral("half")};
    });
}

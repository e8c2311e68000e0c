// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"

#include "PictureList.h"
#include "RegularFile.h"
#include "base/Kv3Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <cstdlib>
#include <optional>

namespace kv3 {

namespace {

QByteArray extensionOf(const QByteArray& path)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArray() : name.mid(dot + 1);
}

[[noreturn]] void raiseCannotOpen(const QByteArray& path, const QString& reason)
{
    throw Kv3Error(QCoreApplication::translate("kv3::PictureFile", "Cannot open file \"%1\". %2")
                       .arg(readableFileName(path), reason));
}

// What the file's headers say of its pixels.
struct BitmapHeader
{
    qint64 pixelOffset = 0;
    qint64 width = 0;
    qint64 height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
};

std::optional<BitmapHeader> readHeader(QFile& file)
{
    const QByteArray head = file.peek(54);
    if (head.size() < 30 || !head.startsWith("BM"))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    BitmapHeader header;
    header.pixelOffset = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    if (infoSize == 12) { // the old OS/2 header
        header.width = qFromLittleEndian<quint16>(bytes + 18);
        header.height = qFromLittleEndian<quint16>(bytes + 20);
        header.bitsPerPixel = qFromLittleEndian<quint16>(bytes + 24);
        return header;
    }
    if (head.size() < 54)
        return std::nullopt;
    header.width = qFromLittleEndian<qint32>(bytes + 18);
    header.height = std::abs(static_cast<qint64>(qFromLittleEndian<qint32>(bytes + 22)));
    header.bitsPerPixel = qFromLittleEndian<quint16>(bytes + 28);
    header.compression = qFromLittleEndian<quint32>(bytes + 30);
    return header;
}

// Uncompressed rows (BI_RGB, BI_BITFIELDS) have a size the header fixes: a file that
// ends before its last row was cut short, and its missing rows would print as black.
bool truncated(const BitmapHeader& header, qint64 fileSize)
{
    constexpr quint32 kRgb = 0, kBitfields = 3;
    if (header.compression != kRgb && header.compression != kBitfields)
        return false;
    const qint64 stride = ((header.width * header.bitsPerPixel + 31) / 32) * 4;
    return header.pixelOffset + stride * header.height > fileSize;
}

} // namespace

QImage loadPictureFile(const QByteArray& path)
{
    const QByteArray extension = extensionOf(path);
    if (extension.compare("bmp", Qt::CaseInsensitive) != 0)
        throw Kv3Error(
            QStringLiteral("Unknown picture file extension (.%1)").arg(readableFileName(extension)));
    QFile file;
    QString reason;
    if (!openRegularFile(path, file, reason))
        raiseCannotOpen(path, reason);
    const std::optional<BitmapHeader> header = readHeader(file);
    if (header && header->width > 0 && header->height > 0 && truncated(*header, file.size()))
        throw Kv3Error(QCoreApplication::translate("kv3::PictureFile", "Bitmap image is truncated"));
    QImageReader reader(&file, "bmp");
    const QImage image = reader.read();
    if (image.isNull()) {
        // A whole file whose header is sound but whose picture the reader would not
        // allocate (it counts four bytes a pixel): too large, not broken.
        const qint64 bytes = header ? header->width * header->height * 4 : 0;
        if (header && header->width > 0 && header->height > 0 &&
            (bytes > qint64(QImageReader::allocationLimit()) * 1024 * 1024 || header->width > 32767 ||
             header->height > 32767))
            throw Kv3Error(
                QCoreApplication::translate("kv3::PictureFile", "Bitmap image is too large (%1 × %2 pixels)")
                    .arg(header->width)
                    .arg(header->height));
        throw Kv3Error(QStringLiteral("Bitmap image is not valid"));
    }
    return image;
}

} // namespace kv3

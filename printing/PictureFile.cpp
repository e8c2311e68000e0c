#include "PictureFile.h"

#include "PictureList.h"
#include "RegularFile.h"
#include "base/Kv3Error.h"

#include <QFile>
#include <QImageReader>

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
    throw Kv3Error(QStringLiteral("Cannot open file \"%1\". %2").arg(readableFileName(path), reason));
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
    QImageReader reader(&file, "bmp");
    const QImage image = reader.read();
    if (image.isNull())
        throw Kv3Error(QStringLiteral("Bitmap image is not valid"));
    return image;
}

} // namespace kv3

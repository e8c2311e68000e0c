#include "PictureFile.h"

#include "PictureList.h"
#include "base/Kv3Error.h"

#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Opened without waiting for a writer, then checked: only a regular file is read.
int openRegularFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        raiseCannotOpen(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        raiseCannotOpen(path, QString::fromLocal8Bit(std::strerror(EINVAL)));
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

QImage loadPictureFile(const QByteArray& path)
{
    const QByteArray extension = extensionOf(path);
    if (extension.compare("bmp", Qt::CaseInsensitive) != 0)
        throw Kv3Error(
            QStringLiteral("Unknown picture file extension (.%1)").arg(readableFileName(extension)));
    const int fd = openRegularFile(path);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        raiseCannotOpen(path, file.errorString());
    }
    QImageReader reader(&file, "bmp");
    const QImage image = reader.read();
    if (image.isNull())
        throw Kv3Error(QStringLiteral("Bitmap image is not valid"));
    return image;
}

} // namespace kv3

#include "AutoLogFile.h"

#include "link/Kv3Error.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv3 {

namespace {

[[noreturn]] void cannotCreate(const QString& path, int error)
{
    throw Kv3Error(QStringLiteral("Cannot create file \"%1\". %2")
                       .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QByteArray autoLogBytes(const QStringList& lines)
{
    QStringEncoder system(QStringConverter::System);
    return system.encode(lines.join(QStringLiteral("\r\n")));
}

void saveAutoLog(const QString& dir, const QStringList& lines)
{
    const QString path = QDir(dir).absoluteFilePath(kAutoLogFileName);
    QByteArray temp =
        QFile::encodeName(QDir(dir).absoluteFilePath(QStringLiteral(".%1.XXXXXX").arg(kAutoLogFileName)));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        cannotCreate(path, errno);
    const QByteArray bytes = autoLogBytes(lines);
    int error = 0;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        error = errno ? errno : EIO;
    // A new file gets the usual permissions rather than mkstemp's owner-only ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.constData());
        cannotCreate(path, error);
    }
}

} // namespace kv3

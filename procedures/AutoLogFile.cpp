#include "AutoLogFile.h"

#include "AutoLogFilePlatform.h"
#include "base/Kv3Error.h"
#include "link/CodePages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kv3 {

namespace {

[[noreturn]] void cannotCreate(const QString& path, const QString& reason)
{
    throw Kv3Error(
        QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason));
}

[[noreturn]] void cannotCreate(const QString& path, int error)
{
    cannotCreate(path, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QByteArray autoLogBytes(const QStringList& lines)
{
    return ansiCodePage(lines.join(QStringLiteral("\r\n")));
}

void saveAutoLog(const QString& dir, const QStringList& lines)
{
    const QString path = QDir(dir).absoluteFilePath(kAutoLogFileName);
    const QByteArray encodedPath = QFile::encodeName(path);
    // Told with the system's own words, as opening the file for writing would tell them;
    // QSaveFile would put these two in sentences of its own.
    struct stat existing = {};
    if (::stat(encodedPath.constData(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            cannotCreate(path, EISDIR);
        if (::access(encodedPath.constData(), W_OK) != 0)
            cannotCreate(path, errno);
    }

    const QByteArray bytes = autoLogBytes(lines);
    const FileSizeSignalIgnored fileSizeSignalIgnored;
    QSaveFile file(path);
    // Where no new file can be made beside the old one (EACCES), QSaveFile writes the
    // old one in place.
    file.setDirectWriteFallback(true);
    // Unbuffered: a buffered write that fails only on the final flush goes unnoticed by
    // commit() in Qt 6.4, which then puts a truncated file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotCreate(path, file.errorString());
    keepOwner(file, path);
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            // Ended through commit(), which drops the new file: a QSaveFile destroyed while
            // open removes whatever file it writes, which when writing in place is the log.
            file.cancelWriting();
            file.commit();
            cannotCreate(path, reason);
        }
        done += written;
    }
    if (!file.commit())
        cannotCreate(path, file.errorString());
}

} // namespace kv3

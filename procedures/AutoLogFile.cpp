#include "AutoLogFile.h"

#include "base/Kv3Error.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>
#include <cerrno>
#include <csignal>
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

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default action
// ends the process; ignored, the write fails with EFBIG and the save reports it.
class FileSizeSignalIgnored
{
public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_restore = ::sigaction(SIGXFSZ, &ignore, &m_previous) == 0;
    }
    ~FileSizeSignalIgnored()
    {
        if (m_restore)
            ::sigaction(SIGXFSZ, &m_previous, nullptr);
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction m_previous = {};
    bool m_restore = false;
};

// QSaveFile copies the old file's permission bits to the new one; its owner and
// group are copied here, which only a privileged saver can do for another user's file.
void keepOwner(const QSaveFile& file, const QString& path)
{
    struct stat old = {};
    struct stat made = {};
    if (::stat(QFile::encodeName(path).constData(), &old) != 0 || ::fstat(file.handle(), &made) != 0)
        return;
    if (made.st_ino == old.st_ino && made.st_dev == old.st_dev)
        return; // written in place
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        if (::fchown(file.handle(), old.st_uid, old.st_gid) == 0)
            ::fchmod(file.handle(), old.st_mode & 07777); // chown clears set-id bits
    }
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

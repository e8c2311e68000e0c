// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoLogFile.h"

#include "AutoLogFilePlatform.h"
#include "base/Kv3Error.h"
#include "link/CodePages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kv3 {

namespace {

[[noreturn]] void cannotCreate(const QString& path, const QString& reason,
                               ErrorKind kind = ErrorKind::Failure)
{
    throw Kv3Error(
        QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason), kind);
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

void holdAutoLog(const QString& dir)
{
    // Held until the process ends: the lock files live as long as the program.
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    const QString path = QDir(dir).absoluteFilePath(kAutoLogFileName);
    if (held.count(path))
        return;
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Never taken from a living holder, however long it has held it; one that has
    // ended leaves no valid hold behind.
    lock->setStaleLockTime(0);
    if (!lock->tryLock()) {
        qint64 pid = 0;
        QString host, program;
        // The station is not ready: the unit was never tested, and its record must not
        // count against it.
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &program))
            cannotCreate(path,
                         QCoreApplication::translate("kv3::AutoLogFile", "It is in use by %1 (process %2).")
                             .arg(program)
                             .arg(pid),
                         ErrorKind::NotReady);
        cannotCreate(
            path,
            QCoreApplication::translate("kv3::AutoLogFile", "Its lock file \"%1.lock\" cannot be made.")
                .arg(QDir::toNativeSeparators(path)),
            ErrorKind::NotReady);
    }
    held.emplace(path, std::move(lock));
}

void AutoLogFile::save(const QStringList& lines)
{
    const QString path = QDir(m_dir).absoluteFilePath(kAutoLogFileName);
    if (!append(path, lines))
        saveAutoLog(m_dir, lines);
    remember(path, lines);
}

bool AutoLogFile::append(const QString& path, const QStringList& lines)
{
    if (m_savedSize < 0 || m_saved.isEmpty() || lines.size() <= m_saved.size())
        return false;
    if (!std::equal(m_saved.cbegin(), m_saved.cend(), lines.cbegin()))
        return false;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != m_savedSize || info.lastModified() != m_savedTime)
        return false; // changed behind this process's back: written anew

    // The break before the first new line, then the new lines as a save would join them.
    QStringList tail = lines.mid(m_saved.size());
    tail.prepend(QString());
    const QByteArray added = autoLogBytes(tail);
    const FileSizeSignalIgnored fileSizeSignalIgnored;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        cannotCreate(path, file.errorString());
    for (qsizetype done = 0; done < added.size();) {
        const qint64 written = file.write(added.constData() + done, added.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.resize(m_savedSize);
            cannotCreate(path, reason);
        }
        done += written;
    }
    if (!syncToDisk(file)) {
        const QString reason = file.errorString();
        file.resize(m_savedSize);
        cannotCreate(path, reason);
    }
    return true;
}

void AutoLogFile::remember(const QString& path, const QStringList& lines)
{
    const QFileInfo info(path);
    m_saved = lines;
    m_savedSize = info.size();
    m_savedTime = info.lastModified();
}

} // namespace kv3

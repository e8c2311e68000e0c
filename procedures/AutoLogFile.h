// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic test's log file, "自动测试.txt" in the current directory.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kv3 {

inline const QString kAutoLogFileName = QStringLiteral("自动测试.txt");

// The log's text as saved: lines joined by CR LF, in the system's code page, no BOM.
QByteArray autoLogBytes(const QStringList& lines);

// Writes the lines to dir/自动测试.txt. Where the folder lets a file be made, the text
// goes to a new file that replaces the old one only once it is whole, so a crash or a
// full disk never leaves a half-written log; in a folder that does not, the old file
// is truncated and written in place. A link is written through to its target; a
// replaced file keeps its permissions and, where allowed, its owner. Throws Kv3Error
// "Cannot create file "<path>". <reason>" on failure, a file-size limit included,
// leaving no temporary file.
void saveAutoLog(const QString& dir, const QStringList& lines);

// Takes dir's log for the rest of this process's life, so that a second station (a
// window or a runner) started in the same folder cannot overwrite its runs; the
// holder's mark is a lock file beside the log, which the system frees when the
// process ends, however it ends. Taking it again is a no-op. Throws Kv3Error
// "Cannot create file "<path>". It is in use by <program> (process <pid>)." when
// another process holds it, as a station that is not ready (ErrorKind::NotReady).
void holdAutoLog(const QString& dir);

// The log file of one folder as a process keeps saving it while the log grows. Each
// save leaves the very bytes saveAutoLog would write, but when the earlier lines are
// unchanged and the file is still the one this object wrote, only the new lines are
// appended (and synced), so a run costs the same at the thousandth run as at the
// first. A failed append cuts the file back to what it was and throws as saveAutoLog.
class AutoLogFile
{
public:
    explicit AutoLogFile(QString dir) : m_dir(std::move(dir)) {}

    void save(const QStringList& lines);

private:
    bool append(const QString& path, const QStringList& lines);
    void remember(const QString& path, const QStringList& lines);

    QString m_dir;
    QStringList m_saved;     // the lines as last saved
    qint64 m_savedSize = -1; // the file's size and time then; -1: nothing saved yet
    QDateTime m_savedTime;
};

} // namespace kv3

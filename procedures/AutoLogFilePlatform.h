// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of saving the log file that differ between systems: POSIX
// (AutoLogFilePosix.cpp) and Windows (AutoLogFileWindows.cpp), where the file-size
// signal and the owner do not exist.
#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <memory>

namespace kv3 {

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default action
// ends the process; ignored while this lives, the write fails with EFBIG and the
// save reports it.
class FileSizeSignalIgnored
{
public:
    FileSizeSignalIgnored();
    ~FileSizeSignalIgnored();
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct Previous;
    std::unique_ptr<Previous> m_previous;
};

// QSaveFile copies the old file's permission bits to the new one; its owner and
// group are copied here, which only a privileged saver can do for another user's file.
void keepOwner(const QSaveFile& file, const QString& path);

// Puts what was written to file on the disk before this returns; false when the
// system says it could not.
bool syncToDisk(QFile& file);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoLogFilePlatform.h"

#include <QFile>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace kv3 {

struct FileSizeSignalIgnored::Previous
{
    struct sigaction action = {};
    bool restore = false;
};

FileSizeSignalIgnored::FileSizeSignalIgnored() : m_previous(std::make_unique<Previous>())
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    m_previous->restore = ::sigaction(SIGXFSZ, &ignore, &m_previous->action) == 0;
}

FileSizeSignalIgnored::~FileSizeSignalIgnored()
{
    if (m_previous->restore)
        ::sigaction(SIGXFSZ, &m_previous->action, nullptr);
}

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

bool syncToDisk(QFile& file)
{
    return ::fsync(file.handle()) == 0;
}

} // namespace kv3

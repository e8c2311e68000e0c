// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderEntries.h"

#include <QFile>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace kv3 {

std::optional<QList<QByteArray>> regularFileNames(const QString& folder)
{
    // Read by hand: Qt's own listing leaves out names that are not valid in the
    // locale's encoding, and they are the ones copied from other systems' disks.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(QFile::encodeName(folder).constData()), closedir);
    if (!dir)
        return std::nullopt;
    QList<QByteArray> names;
    while (const dirent* entry = readdir(dir.get())) {
        // stat never blocks, not even on a pipe; a link counts when it ends at a file.
        struct stat status;
        if (fstatat(dirfd(dir.get()), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode))
            names.append(QByteArray(entry->d_name));
    }
    return names;
}

} // namespace kv3

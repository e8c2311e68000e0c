// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordFile.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace kv3 {

QString defaultPasswordFile()
{
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

QString passwordFileExposure(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        return QStringLiteral("the group or others may read it (chmod 600 makes it the owner's alone)");
    return {};
}

} // namespace kv3

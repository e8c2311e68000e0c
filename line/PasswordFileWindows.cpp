// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasswordFile.h"

#include <QDir>

namespace kv3 {

// libpq's own default on Windows, in the user's roaming profile.
QString defaultPasswordFile()
{
    return QDir(qEnvironmentVariable("APPDATA")).filePath(QStringLiteral("postgresql/pgpass.conf"));
}

// The profile folder is the user's own by its access list; libpq checks nothing more
// on Windows either.
QString passwordFileExposure(const QString&)
{
    return {};
}

} // namespace kv3

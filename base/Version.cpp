// SPDX-License-Identifier: GPL-3.0-or-later
#include "Version.h"

#include "BuildVersion.h"

#include <QSysInfo>

namespace kv3 {

QString softwareVersion()
{
    return QStringLiteral(KV3_VERSION_TEXT);
}

QString buildDescription()
{
    const QString commit = QStringLiteral(KV3_VERSION_COMMIT);
    return QStringLiteral("%1Qt %2, %3")
        .arg(commit.isEmpty() ? QString() : QStringLiteral("commit %1, ").arg(commit),
             QString::fromLatin1(qVersion()), QSysInfo::buildAbi());
}

QString versionText(const QString& program)
{
    return QStringLiteral("%1 %2\n"
                          "License %3: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(program, softwareVersion(), kLicence);
}

} // namespace kv3

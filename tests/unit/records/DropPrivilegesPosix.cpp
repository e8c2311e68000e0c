// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropPrivileges.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <grp.h>
#include <unistd.h>

QString dropPrivilegesInChild(QProcess& process, const QString& program, const QString& folder)
{
    if (geteuid() != 0)
        return program;
    process.setChildProcessModifier([] {
        // nobody:nogroup on Debian
        constexpr gid_t kNogroup = 65534;
        constexpr uid_t kNobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0)
            _exit(126);
    });
    // The build folder may be in a home of mode 0700.
    const QString copy = QDir(folder).filePath(QStringLiteral("unprivileged-child"));
    QFile::remove(copy);
    QFile::copy(program, copy);
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    return copy;
}

bool readOnlyHoldsForChild(const QString&)
{
    return true; // the child is not root
}

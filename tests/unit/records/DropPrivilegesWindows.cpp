// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropPrivileges.h"

#include <QFile>

// Windows honours the read-only attribute for every user: nothing to drop.
QString dropPrivilegesInChild(QProcess&, const QString& program, const QString&)
{
    return program;
}

bool readOnlyHoldsForChild(const QString& readOnlyFile)
{
    QFile file(readOnlyFile);
    return !file.open(QIODevice::ReadWrite);
}

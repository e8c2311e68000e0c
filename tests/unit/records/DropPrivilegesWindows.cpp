#include "DropPrivileges.h"

// Windows honours the read-only attribute for every user: nothing to drop.
QString dropPrivilegesInChild(QProcess&, const QString& program, const QString&)
{
    return program;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoginName.h"

#include <pwd.h>
#include <unistd.h>

namespace kv3 {

QString loginName()
{
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    // A service or a container may set neither: the account the process runs as.
    if (const passwd* account = getpwuid(geteuid()))
        return QString::fromLocal8Bit(account->pw_name);
    return {};
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoginName.h"

namespace kv3 {

QString loginName()
{
    // Windows sets it for every logon session.
    return qEnvironmentVariable("USERNAME");
}

} // namespace kv3

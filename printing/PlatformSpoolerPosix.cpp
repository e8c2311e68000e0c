// SPDX-License-Identifier: GPL-3.0-or-later
#include "CupsSpooler.h"
#include "PlatformSpooler.h"

namespace kv3 {

Spooler& platformSpooler()
{
    static CupsSpooler cups;
    return cups;
}

} // namespace kv3

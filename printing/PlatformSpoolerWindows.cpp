// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformSpooler.h"
#include "WindowsSpooler.h"

namespace kv3 {

Spooler& platformSpooler()
{
    static WindowsSpooler spooler;
    return spooler;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's own print spooler: CUPS elsewhere (PlatformSpoolerPosix.cpp), the
// Windows spooler through winspool on Windows (PlatformSpoolerWindows.cpp).
#pragma once

#include "Spooler.h"

namespace kv3 {

Spooler& platformSpooler();

} // namespace kv3

// The platform's own print spooler: CUPS on Linux (CupsPlatformSpooler.cpp), the
// Windows spooler through winspool (WindowsSpooler.cpp).
#pragma once

#include "Spooler.h"

namespace kv3 {

Spooler& platformSpooler();

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultOutput.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace station {

void binaryStandardOutput()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace station

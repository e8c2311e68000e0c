// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultOutput.h"

namespace station {

// Standard output passes bytes as they are already.
void binaryStandardOutput()
{
}

} // namespace station

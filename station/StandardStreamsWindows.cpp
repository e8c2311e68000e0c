// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultOutput.h"

namespace station {

// Handles, not small numbers, carry files on Windows: a closed standard output cannot
// be taken by another file, and writes to it fail by themselves.
void reserveStandardStreams()
{
}

} // namespace station

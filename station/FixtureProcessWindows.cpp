// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixtureProcess.h"

#include <QProcess>

namespace station {

void prepareFixtureProcess(QProcess&)
{
}

// The console has given each runner the same Ctrl+C.
void passInterruptOn(QProcess&, int)
{
}

} // namespace station

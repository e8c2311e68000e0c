// SPDX-License-Identifier: GPL-3.0-or-later
// The default destination asked of the print server within a call already under way on
// a connection (PrintServer.h), for the jobs that go on to print there.
#pragma once

#include "DefaultPrinter.h"
#include "PrintServer.h"

namespace kv3 {

// As defaultPrintDestination() (DefaultPrinter.h) names it, on server and within its
// current call's time: empty when there is none or the server is not usable or does not
// answer in time.
std::optional<PrintDestination> queryDefaultDestination(ServerConnection& server);

} // namespace kv3

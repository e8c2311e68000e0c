// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultDestinationQuery.h"
#include "DefaultPrinter.h"
#include "ServerWait.h"

namespace kv3 {

std::optional<PrintDestination> defaultPrintDestination()
{
    const ServerAddress address = ServerAddress::ofThisThread();
    return awaitOffThread([&] {
        ServerConnection server(address);
        return queryDefaultDestination(server);
    });
}

} // namespace kv3

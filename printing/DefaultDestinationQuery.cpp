// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultDestinationQuery.h"

namespace kv3 {

std::optional<PrintDestination> queryDefaultDestination(ServerConnection& server)
{
    if (!server.usable())
        return std::nullopt;
    cups_dest_t* dest = cupsGetNamedDest(server.http(), nullptr, nullptr);
    if (!dest)
        return std::nullopt;
    // A stopped queue still takes the job and holds it; only a queue that refuses new
    // jobs loses it.
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    PrintDestination found{QString::fromUtf8(dest->name), !accepting || qstrcmp(accepting, "false") != 0};
    cupsFreeDests(1, dest);
    return found;
}

} // namespace kv3

#include "DefaultPrinter.h"

#include <cups/cups.h>

namespace kv3 {

std::optional<PrintDestination> defaultPrintDestination()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return std::nullopt;
    // A stopped queue still takes the job and holds it; only a queue that refuses new
    // jobs loses it, and the print engine would not tell.
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    PrintDestination found{QString::fromUtf8(dest->name), !accepting || qstrcmp(accepting, "false") != 0};
    cupsFreeDests(1, dest);
    return found;
}

} // namespace kv3

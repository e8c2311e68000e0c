#pragma once

#include <QString>

namespace kv3 {

// Sends a saved text file to the default print destination as a text document and
// returns at once, without waiting for the print and without a window. A failure
// is not reported.
void printTextFile(const QString& path);

// Whether CUPS names a default destination (LPDEST, PRINTER, lpoptions or the
// server's default). Asks the server, so it blocks while the server answers.
bool hasDefaultPrintDestination();

} // namespace kv3

#pragma once

#include <QString>

namespace kv3 {

// Sends a saved text file to the default print destination as a text document and
// returns at once, without waiting for the print and without a window. A failure
// is not reported.
void printTextFile(const QString& path);

} // namespace kv3

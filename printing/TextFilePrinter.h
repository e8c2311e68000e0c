// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kv3 {

// Sends a saved text file to the default print destination as a text document and
// returns at once, without waiting for the print and without a window. A failure
// is not reported.
void printTextFile(const QString& path);

// The same, returning once the file has been handed over (or not): for a process that
// may end right after, whose detached hand-over would die with it. Every call to the
// print server is bounded by its time-out. True when the print was taken.
bool printTextFileAndWait(const QString& path);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// The one call printTextFile makes on Windows, ShellExecuteW with the "print" verb,
// behind a seam: the program associated with text files prints through its own print
// dialog, which no test can answer, so tests check the call instead.
#pragma once

#include <QString>
#include <functional>

namespace kv3 {

// Gets the verb and the file's native path; returns ShellExecuteW's result (above 32
// on success).
using ShellExecuteFunction = std::function<intptr_t(const QString& verb, const QString& path)>;

// For tests: replaces ShellExecuteW; an empty function restores it.
void setShellExecuteFunction(ShellExecuteFunction function);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' language: simplified Chinese, compiled into the program. The programs
// with a window install it at start; the command-line tools do not, so that their
// messages (the same texts, from the same code) stay English for scripts and logs.
#pragma once

class QCoreApplication;

namespace kv3 {

// Installs the translation into app (once); false when it cannot be loaded.
bool installTranslation(QCoreApplication& app);

} // namespace kv3

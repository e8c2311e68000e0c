// SPDX-License-Identifier: GPL-3.0-or-later
// Whether Qt SQL has a driver, asked safely from any thread. Every connection of ours
// asks here before it adds its database.
//
// Why: Qt SQL (6.4) registers the clean-up of its driver list at exit the first time
// the list is used, behind a flag that no lock guards. Two threads that make a
// process's first connection at once can both register it; at exit the second copy
// finds the flag cleared by the first, registers itself again, and the post routines
// of QCoreApplication's destructor run it for ever (the main thread spins in the
// connection list's write lock). The first use here happens once, under std::call_once,
// so every later use on any thread sees the flag set.
#pragma once

#include <QString>

namespace kv3 {

bool sqlDriverAvailable(const QString& driver);

} // namespace kv3

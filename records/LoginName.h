// SPDX-License-Identifier: GPL-3.0-or-later
// The name the user logged in with: the operator of a run when no setting names one.
// One file per system (LoginNamePosix.cpp, LoginNameWindows.cpp).
#pragma once

#include <QString>

namespace kv3 {

// Empty when the system cannot say.
QString loginName();

} // namespace kv3

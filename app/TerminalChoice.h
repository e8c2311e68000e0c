// SPDX-License-Identifier: GPL-3.0-or-later
// Which terminal the program talks to: the real one on the system's hidraw devices,
// or, in demo mode, the simulated terminal, for trying the tool without the device.
#pragma once

#include "link/Terminal.h"

#include <memory>

namespace kv3 {

// The environment variable that turns on demo mode when it is set to 1.
inline constexpr const char* kDemoEnvironmentVariable = "KV3_DEMO";

bool demoModeRequested();
// The demo terminal in demo mode (demoModeRequested(), unless told), the system's
// terminal otherwise: the one the setting station/terminal chooses, else the first.
std::unique_ptr<Terminal> chosenTerminal();
std::unique_ptr<Terminal> chosenTerminal(bool demo);

} // namespace kv3

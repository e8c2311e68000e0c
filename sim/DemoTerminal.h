// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimulatedTerminal.h"

#include <memory>

namespace hid {

// The simulated terminal of the demo mode: every reader answers as demoAnswers()
// (SimulatedAnswer.h) says, like an operator who is quick but not instant.
std::unique_ptr<SimulatedTerminal> makeDemoTerminal();

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimulatedTerminal.h"

#include <memory>

namespace hid {

// The simulated terminal of the demo mode: a card on the RFID reader, a key on the
// iButton reader and a card swiped for every track, each answering like an operator
// who is quick but not instant.
std::unique_ptr<SimulatedTerminal> makeDemoTerminal();

} // namespace hid

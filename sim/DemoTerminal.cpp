// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoTerminal.h"

namespace hid {

std::unique_ptr<SimulatedTerminal> makeDemoTerminal()
{
    auto terminal = std::make_unique<SimulatedTerminal>();
    for (const auto& [request, answer] : demoAnswers())
        terminal->setAnswer(request, answer);
    return terminal;
}

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
// Demo mode is the program's choice: KV3_DEMO=1 and nothing else puts the simulated
// terminal behind the window.
#include "app/TerminalChoice.h"

#include "hid/HidController.h"
#include "sim/SimulatedTerminal.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

bool offersSimulatedTerminal()
{
    return dynamic_cast<hid::SimulatedTerminal*>(&kv3::chosenTerminal()->controller().backend());
}

TEST(TerminalChoice, DemoModeOffersTheSimulatedTerminal)
{
    ::setenv(kv3::kDemoEnvironmentVariable, "1", 1);
    EXPECT_TRUE(offersSimulatedTerminal());
    ::setenv(kv3::kDemoEnvironmentVariable, "0", 1);
    EXPECT_FALSE(offersSimulatedTerminal());
    ::unsetenv(kv3::kDemoEnvironmentVariable);
    EXPECT_FALSE(offersSimulatedTerminal());
}

} // namespace

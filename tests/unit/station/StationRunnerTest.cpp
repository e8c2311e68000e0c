// SPDX-License-Identifier: GPL-3.0-or-later
// The station runner inside the process: an interruption in the middle of a wait
// leaves the terminal checked in, with nothing written after it.
#include "tools/station/StationRunner.h"

#include "SimulatedTerminalControl.h"
#include "link/Terminal.h"
#include "procedures/LoopPrompt.h"
#include "procedures/TimeScale.h"
#include "sim/SimulatedTerminal.h"

#include <gtest/gtest.h>

namespace {

TEST(StationRunner, InterruptingAWaitChecksTheTerminalInAndEndsTheRun)
{
    kv3::setTimeScale(0.05);
    for (const char* test : {"rfid", "card", "ibutton", "auto"}) {
        SCOPED_TRACE(test);
        auto owned = std::make_unique<hid::SimulatedTerminal>();
        hid::SimulatedTerminal& sim = *owned;
        kv3::Terminal terminal(std::move(owned));
        terminal.controller().refresh();
        kv3::LoopPrompt prompt;
        const auto parsed = station::parseOptions({"kv3-test", test});
        ASSERT_TRUE(std::holds_alternative<station::Options>(parsed));
        const station::Options options = std::get<station::Options>(parsed);
        kv3::NoRecordSink noRecords;
        station::StationRunner runner(options, terminal, prompt, noRecords, {});
        // Interrupted in the first wait after the first request (the RFID test's second).
        kv3test::whenReceived(sim, 1, [&] { QTimer::singleShot(20, [&] { prompt.interrupt(); }); });

        EXPECT_THROW(runner.runOnce(), kv3::Interrupted);
        EXPECT_EQ(terminal.controller().NumCheckedInDevices(), terminal.controller().deviceCount());
        EXPECT_EQ(sim.received().size(), 1u);
    }
    kv3::setTimeScale(1.0);
}

} // namespace

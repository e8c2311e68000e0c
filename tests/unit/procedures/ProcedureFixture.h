// SPDX-License-Identifier: GPL-3.0-or-later
// The procedures without any window: a prompt that waits in an event loop and
// records every call, and the terminal on the simulated device.
#pragma once

#include "link/Terminal.h"
#include "procedures/LoopPrompt.h"
#include "sim/SimulatedTerminal.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The prompt calls as a test reads them: "ask RFID请刷卡... 1200", "wait", "tell OK",
// "close 100".
class ScriptedPrompt : public kv3::Prompt
{
public:
    void ask(const QString& text, std::chrono::milliseconds interval) override;
    void closeAfter(std::chrono::milliseconds interval) override;
    void tell(const QString& text) override;
    void wait() override;

    std::vector<QString> calls;
    kv3::LoopPrompt loop;
};

class ProcedureTest : public ::testing::Test
{
protected:
    // Time-outs and the terminal's delays run at this scale: KV3_TEST_TIME_SCALE where a
    // slower host needs longer windows (the Windows build under Wine), else 0.02.
    static const double kScale;

    void SetUp() override;
    void TearDown() override;
    // The terminal on the simulated device, listed and ready.
    void
    start(std::unique_ptr<hid::SimulatedTerminal> simulated = std::make_unique<hid::SimulatedTerminal>());

    hid::SimulatedTerminal* sim = nullptr; // owned by the terminal's controller
    std::unique_ptr<kv3::Terminal> terminal;
    ScriptedPrompt prompt;
    std::vector<QString> traces;
};

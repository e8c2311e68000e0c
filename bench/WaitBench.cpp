// SPDX-License-Identifier: GPL-3.0-or-later
// CPU spent by the whole process while the iButton prompt waits for a key that never comes.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ProcStatus.h"
#include "forms/MainForm.h"
#include "forms/Message.h"
#include "hid/HidController.h"
#include "procedures/TimeScale.h"
#include "sim/SimulatedTerminal.h"

namespace bench {

int runWaitingCost()
{
    const ToolFolder folder;
    constexpr int kRuns = 3;
    kv3::setTimeScale(1.0);
    // Without an answer set, the simulated terminal takes each request and stays silent.
    const auto form =
        TKV3::create(std::make_unique<kv3::Terminal>(std::make_unique<hid::SimulatedTerminal>()));
    form->show();
    if (!waitForSignal(&form->terminal().controller(), &hid::HidController::devicesChanged,
                       std::chrono::seconds(5)))
        return 1;

    std::vector<double> shares;
    std::vector<double> waits;
    for (int i = 0; i < kRuns; ++i) {
        const double cpuBefore = cpuSeconds();
        const Clock::time_point start = Clock::now();
        form->btnIbuttonReadClick();
        const double wall = ms(Clock::now() - start) / 1000.0;
        shares.push_back((cpuSeconds() - cpuBefore) / wall * 100.0);
        waits.push_back(wall * 1000.0);
    }
    printRow("iButton wait without answer: length, median", summarize(waits).median, "ms", waits.size());
    const Summary share = summarize(shares);
    printRow("iButton wait without answer: CPU, median", share.median, "% of a core", share.samples);
    printRow("iButton wait without answer: CPU, max", share.max, "% of a core", share.samples);
    return 0;
}

} // namespace bench

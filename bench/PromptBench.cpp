// SPDX-License-Identifier: GPL-3.0-or-later
// How late the prompt closes after its interval, at real time.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "forms/Message.h"
#include "procedures/TimeScale.h"

#include <string>

namespace bench {

int runPromptTiming()
{
    constexpr int kRuns = 50;
    kv3::setTimeScale(1.0);
    TfrmMessage prompt;
    for (const uint32_t interval : {100u, 1200u}) {
        std::vector<double> lateness;
        for (int i = 0; i < kRuns; ++i) {
            const Clock::time_point set = Clock::now();
            prompt.closeAfter(std::chrono::milliseconds(interval));
            prompt.ShowModal();
            lateness.push_back(ms(Clock::now() - set) - interval);
        }
        printSummary("prompt close - " + std::to_string(interval) + " ms interval", summarize(lateness),
                     "ms");
    }
    return 0;
}

} // namespace bench

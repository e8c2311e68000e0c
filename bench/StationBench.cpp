// SPDX-License-Identifier: GPL-3.0-or-later
// The station runner's throughput: whole automatic runs, one after another, on the
// demo terminal at a hundredth of real time, whether memory grows from run to run, and
// whether a run costs more as the log file grows (it should not: each save appends).
// The drawer's raw job goes to a spooler that takes it in memory, so the figure is
// the tool's own and not the print server's.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "ProcStatus.h"
#include "hid/HidController.h"
#include "link/Terminal.h"
#include "printing/PrintRawData.h"
#include "procedures/LoopPrompt.h"
#include "procedures/TimeScale.h"
#include "sim/DemoTerminal.h"
#include "station/StationRunner.h"

#include <algorithm>
#include <vector>

namespace {

// Takes every document whole.
class AcceptingSpooler : public kv3::Spooler
{
public:
    bool printRawDocument(const QString&, const QString&, QByteArrayView) override { return true; }
};

} // namespace

namespace bench {

int runStation()
{
    constexpr int kRuns = 1000;
    constexpr double kScale = 0.01;
    const ToolFolder folder;
    AcceptingSpooler spooler;
    kv3::setSystemSpooler(&spooler);
    kv3::setTimeScale(kScale);
    auto demo = hid::makeDemoTerminal();
    demo->setTimeScale(kScale);
    kv3::Terminal terminal(std::move(demo));
    terminal.controller().refresh();
    kv3::LoopPrompt prompt;
    const auto parsed = station::parseOptions({QStringLiteral("kv3-test"), QStringLiteral("auto")});
    const station::Options options = std::get<station::Options>(parsed);
    kv3::NoRecordSink noRecords;
    station::StationRunner runner(options, terminal, prompt, noRecords, {});

    long firstKb = 0;
    int passed = 0;
    std::vector<double> runMs;
    const Clock::time_point start = Clock::now();
    for (int run = 1; run <= kRuns; ++run) {
        const Clock::time_point runStart = Clock::now();
        passed += runner.runOnce().passed ? 1 : 0;
        runMs.push_back(ms(Clock::now() - runStart));
        if (run == 1)
            firstKb = residentKb();
    }
    const double seconds = ms(Clock::now() - start) / 1000.0;
    // Ten runs at each point, so that one slow run does not make the figure.
    const auto medianOfRuns = [&](int first, int last) {
        std::vector<double> near(runMs.begin() + (first - 1), runMs.begin() + last);
        std::sort(near.begin(), near.end());
        return percentile(near, 0.5);
    };
    const long lastKb = residentKb();
    kv3::setSystemSpooler(nullptr);
    if (passed != kRuns)
        return 1;
    const std::string figure = "kv3-test auto --demo, time scale 0.01";
    printRow(figure + ": runs per second", kRuns / seconds, "1/s", kRuns);
    printRow(figure + ": ms per run at run 10 (median of 10)", medianOfRuns(6, 15), "ms", 10);
    printRow(figure + ": ms per run at run 1000 (median of 10)", medianOfRuns(kRuns - 9, kRuns), "ms", 10);
    printRow(figure + ": VmRSS after run 1", firstKb / 1024.0, "MiB", 1);
    printRow(figure + ": VmRSS after run 1000", lastKb / 1024.0, "MiB", 1);
    return 0;
}

} // namespace bench

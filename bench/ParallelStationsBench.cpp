// SPDX-License-Identifier: GPL-3.0-or-later
// Several fixtures at one station: N runners at once, each a process of its own with
// its own simulated terminal and folder, each running the automatic test on the demo
// terminal at a hundredth of real time (the drawer's job taken in memory, as in the
// station figure). Runs per second of all N together, for N = 1, 2, 4 and 8, and how
// near that comes to N times one runner's. The runners are this program's own
// "stations-child", which runs the runner kv3-test runs; process start-up is not
// counted: each child reports the time of its own runs, and the figure is the runs
// over the time from the first child's first run to the last child's last.
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "hid/HidController.h"
#include "link/Terminal.h"
#include "printing/PrintRawData.h"
#include "procedures/LoopPrompt.h"
#include "procedures/TimeScale.h"
#include "sim/DemoTerminal.h"
#include "station/StationRunner.h"

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kRunsPerRunner = 100;
constexpr double kScale = 0.01;

class AcceptingSpooler : public kv3::Spooler
{
public:
    bool printRawDocument(const QString&, const QString&, QByteArrayView) override { return true; }
};

// Microseconds on the system's steady clock, which every process shares.
long long steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(bench::Clock::now().time_since_epoch())
        .count();
}

} // namespace

namespace bench {

int runStationsChild()
{
    const ToolFolder folder;
    AcceptingSpooler spooler;
    kv3::setSystemSpooler(&spooler);
    kv3::setTimeScale(kScale);
    auto demo = hid::makeDemoTerminal();
    demo->setTimeScale(kScale);
    kv3::Terminal terminal(std::move(demo));
    terminal.controller().refresh();
    kv3::LoopPrompt prompt;
    const station::Options options = std::get<station::Options>(
        station::parseOptions({QStringLiteral("kv3-test"), QStringLiteral("auto")}));
    kv3::NoRecordSink noRecords;
    station::StationRunner runner(options, terminal, prompt, noRecords, {});
    int passed = 0;
    const long long first = steadyMicros();
    for (int run = 0; run < kRunsPerRunner; ++run)
        passed += runner.runOnce().passed ? 1 : 0;
    const long long last = steadyMicros();
    kv3::setSystemSpooler(nullptr);
    std::printf("%d %lld %lld\n", passed, first, last);
    return passed == kRunsPerRunner ? 0 : 1;
}

int runParallelStations()
{
    double one = 0;
    const unsigned cores = std::thread::hardware_concurrency();
    for (const int n : {1, 2, 4, 8}) {
        std::vector<std::unique_ptr<QProcess>> runners;
        for (int i = 0; i < n; ++i) {
            auto process = std::make_unique<QProcess>();
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("stations-child")});
            runners.push_back(std::move(process));
        }
        long long first = 0, last = 0;
        for (auto& process : runners) {
            if (!process->waitForFinished(600000) || process->exitCode() != 0)
                return 1;
            int passed = 0;
            long long start = 0, end = 0;
            if (std::sscanf(process->readAllStandardOutput().constData(), "%d %lld %lld", &passed, &start,
                            &end) != 3)
                return 1;
            first = first == 0 ? start : std::min(first, start);
            last = std::max(last, end);
        }
        const double perSecond = n * kRunsPerRunner / ((last - first) / 1e6);
        if (n == 1)
            one = perSecond;
        const std::string figure = std::to_string(n) + " kv3-test auto --demo at once, time scale 0.01";
        printRow(figure + ": runs per second, all together", perSecond, "1/s", size_t(n) * kRunsPerRunner);
        if (n > 1)
            printRow(figure + ": of " + std::to_string(n) + " times one runner's (" + std::to_string(cores) +
                         " cores)",
                     100.0 * perSecond / (n * one), "%", size_t(n) * kRunsPerRunner);
    }
    return 0;
}

} // namespace bench

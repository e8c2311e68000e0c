// The station runner's throughput: whole automatic runs, one after another, on the
// demo terminal at the tests' time scale, and whether memory grows from run to run.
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
#include "tools/station/StationRunner.h"

namespace {

// Takes every document whole.
class AcceptingSpooler : public kv3::Spooler
{
public:
    bool OpenPrinter(const QString&, Handle& handle) override { return (handle = this), true; }
    bool StartDocPrinter(Handle, const QString&) override { return true; }
    bool StartPagePrinter(Handle) override { return true; }
    bool WritePrinter(Handle, const uint8_t*, uint32_t count, uint32_t& written) override
    {
        return (written = count), true;
    }
    bool EndPagePrinter(Handle) override { return true; }
    bool EndDocPrinter(Handle) override { return true; }
    bool ClosePrinter(Handle) override { return true; }
};

} // namespace

namespace bench {

int runStation()
{
    constexpr int kRuns = 100;
    constexpr double kScale = 0.02;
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
    station::StationRunner runner(options, terminal, prompt);

    long firstKb = 0;
    int passed = 0;
    const Clock::time_point start = Clock::now();
    for (int run = 1; run <= kRuns; ++run) {
        passed += runner.runOnce().passed ? 1 : 0;
        if (run == 1)
            firstKb = residentKb();
    }
    const double seconds = ms(Clock::now() - start) / 1000.0;
    const long lastKb = residentKb();
    kv3::setSystemSpooler(nullptr);
    if (passed != kRuns)
        return 1;
    const std::string figure = "kv3-test auto --demo, time scale 0.02";
    printRow(figure + ": runs per second", kRuns / seconds, "1/s", kRuns);
    printRow(figure + ": VmRSS after run 1", firstKb / 1024.0, "MiB", 1);
    printRow(figure + ": VmRSS after run 100", lastKb / 1024.0, "MiB", 1);
    return 0;
}

} // namespace bench

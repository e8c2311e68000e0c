// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-guest-bench: the benchmarks that need the terminal on a real kernel's hidraw
// node, run by scripts/bench hid-roundtrip inside the guest of scripts/vm-test; the
// terminal must answer each RFID request with one reply, at once, with a card.
//
//   kv3-guest-bench roundtrip NODE [SAMPLES [IDLE_MS]]   the round trips of RoundTrip.h;
//       the ways take turns in rounds, so that a slow spell of the machine falls
//       on all of them alike: median, p90 and the ratios; then the floor of a run
//       (RunFloor.cpp)
//   kv3-guest-bench runs KV3_TEST NODE                   the cost of a run (RunCost.h)
//   kv3-guest-bench timers                               how late a wait ends (TimerLateness.h)
//
// Figures as BenchSupport.h prints them.
#include "BenchSupport.h"
#include "RoundTrip.h"
#include "RunCost.h"
#include "TimerLateness.h"
#include "hid/HidController.h"
#include "hid/HidDevice.h"
#include "link/Requests.h"
#include "link/Terminal.h"

#include <QCoreApplication>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kRounds = 5;

struct Figures
{
    roundtrip::Samples floor, floorHandOff, floorHandOffFollows, floorHandOffOneCpu, hidapi, read, handled,
        readOneCpu, handledOneCpu;
};

double median(roundtrip::Samples samples)
{
    return bench::summarize(std::move(samples)).median;
}

double p90(roundtrip::Samples samples)
{
    std::sort(samples.begin(), samples.end());
    return bench::percentile(samples, 0.9);
}

void printFigure(const std::string& name, const roundtrip::Samples& samples)
{
    bench::printRow("round trip: " + name + ", median", median(samples), "ms", samples.size());
    bench::printRow("round trip: " + name + ", p90", p90(samples), "ms", samples.size());
}

void printRatio(const std::string& name, const roundtrip::Samples& a, const roundtrip::Samples& b)
{
    bench::printRow("round trip: " + name + ", ratio of medians", median(a) / median(b), "x", a.size());
}

// The request and the report lengths as the terminal's own descriptor gives them.
roundtrip::Plan planFor(kv3::Terminal& terminal, const std::string& node)
{
    roundtrip::Plan plan;
    plan.node = node;
    const std::unique_ptr<kv3::TerminalSession> session = terminal.open();
    plan.request =
        kv3::rfidRequest(session->outputReportLength(), session->GetReportID(kv3::kRequestReportCount));
    for (int idx = 0; idx < terminal.controller().deviceCount(); ++idx) {
        const hid::HidDevice* device = terminal.controller().deviceAt(idx);
        if (device->IsCheckedOut())
            plan.inputReportLength = device->Caps().InputReportByteLength;
    }
    return plan;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "runs" && argc == 4) {
        try {
            runcost::measureRuns(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
            return 0;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "kv3-guest-bench: %s\n", error.what());
            return 1;
        }
    }
    if (mode == "timers" && argc == 2) {
        timerlateness::measureTimers();
        return 0;
    }
    if (mode != "roundtrip" || argc < 3 || argc > 5) {
        std::fputs("usage: kv3-guest-bench roundtrip NODE [SAMPLES [IDLE_MS]]\n"
                   "       kv3-guest-bench runs KV3_TEST NODE\n"
                   "       kv3-guest-bench timers\n",
                   stderr);
        return 2;
    }
    const std::string node = argv[2];
    const int samples = argc > 3 ? std::max(kRounds, std::atoi(argv[3])) : 500;
    const int idleMs = argc > 4 ? std::atoi(argv[4]) : 5;
    try {
        kv3::Terminal terminal(kv3::systemBackend());
        terminal.setChoice(QString::fromStdString(node));
        terminal.controller().refresh();
        roundtrip::Plan plan = planFor(terminal, node);
        plan.samples = samples / kRounds;
        plan.idle = std::chrono::milliseconds(idleMs);
        Figures f;
        const auto append = [](roundtrip::Samples& to, const roundtrip::Samples& from) {
            to.insert(to.end(), from.begin(), from.end());
        };
        for (int round = 0; round < kRounds; ++round) {
            append(f.floor, roundtrip::floorRoundTrips(plan));
            append(f.floorHandOff, roundtrip::floorHandOffRoundTrips(plan, roundtrip::Placement::Free));
            append(f.floorHandOffFollows,
                   roundtrip::floorHandOffRoundTrips(plan, roundtrip::Placement::ReaderFollows));
            append(f.floorHandOffOneCpu,
                   roundtrip::floorHandOffRoundTrips(plan, roundtrip::Placement::OneCpu));
            append(f.hidapi, roundtrip::hidapiRoundTrips(plan));
            const roundtrip::SessionRoundTrips session = roundtrip::sessionRoundTrips(terminal, plan);
            append(f.read, session.read);
            append(f.handled, session.handled);
            // The session's reading thread is started by open(), on this thread's processor.
            const roundtrip::OneCpu pinned(true);
            const roundtrip::SessionRoundTrips oneCpu = roundtrip::sessionRoundTrips(terminal, plan);
            append(f.readOneCpu, oneCpu.read);
            append(f.handledOneCpu, oneCpu.handled);
        }
        printFigure("write/poll/read on the node (floor)", f.floor);
        printFigure("floor with a reading thread", f.floorHandOff);
        printFigure("floor with a reading thread following the main thread's CPU", f.floorHandOffFollows);
        printFigure("floor with a reading thread, one CPU", f.floorHandOffOneCpu);
        printFigure("hidapi (hidraw)", f.hidapi);
        printFigure("kv3, read by the reading thread", f.read);
        printFigure("kv3, handled on the main thread", f.handled);
        printFigure("kv3, read by the reading thread, one CPU", f.readOneCpu);
        printFigure("kv3, handled on the main thread, one CPU", f.handledOneCpu);
        printRatio("hidapi / floor", f.hidapi, f.floor);
        printRatio("floor with a reading thread / hidapi", f.floorHandOff, f.hidapi);
        printRatio("floor with a reading thread following / hidapi", f.floorHandOffFollows, f.hidapi);
        printRatio("floor with a reading thread, one CPU / hidapi", f.floorHandOffOneCpu, f.hidapi);
        printRatio("kv3 read / floor", f.read, f.floor);
        printRatio("kv3 handled / floor", f.handled, f.floor);
        printRatio("kv3 handled / hidapi", f.handled, f.hidapi);
        printRatio("kv3 handled, one CPU / hidapi", f.handledOneCpu, f.hidapi);
        roundtrip::Plan runs = plan;
        runs.samples = 100;
        const roundtrip::Samples floorRuns = roundtrip::floorRuns(runs, {});
        bench::printRow("floor of an rfid run, time scale 0.01: per run beyond the waits, median",
                        median(floorRuns), "ms", floorRuns.size());
        bench::printRow("floor of an rfid run, time scale 0.01: per run beyond the waits, p90",
                        p90(floorRuns), "ms", floorRuns.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kv3-guest-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

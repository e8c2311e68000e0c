// SPDX-License-Identifier: GPL-3.0-or-later
#include "DemoTerminal.h"

#include <QSettings>
#include <algorithm>
#include <chrono>

namespace hid {

using namespace std::chrono_literals;

namespace {

// The RFID test asks once more after the card is read, so a run asks twice.
constexpr int kRfidRequestsPerRun = 2;
// A wearing reader's replies also spread from run to run, as a real one's do, so that
// its chart has limits of a real reader's width and not of the host's clock.
constexpr std::chrono::milliseconds kDriftingWobble{8};

} // namespace

DemoDrift demoDrift(const QSettings& settings)
{
    const auto count = [&](const char* key, int fallback) {
        bool ok = false;
        const int value = settings.value(QLatin1String(key)).toInt(&ok);
        return ok ? std::max(0, value) : fallback;
    };
    DemoDrift drift;
    drift.slowerEachRun = std::chrono::milliseconds(count("demo/rfid_slower_ms", 0));
    drift.steadyRuns = count("demo/rfid_steady_runs", drift.steadyRuns);
    return drift;
}

std::unique_ptr<SimulatedTerminal> makeDemoTerminal(const DemoDrift& drift)
{
    auto terminal = std::make_unique<SimulatedTerminal>();
    for (auto [request, answer] : demoAnswers()) {
        if (request == Request::Rfid && drift.slowerEachRun > 0ms)
            answer = answer.slowerEachTime(drift.slowerEachRun, drift.steadyRuns, kRfidRequestsPerRun)
                         .wobbling(kDriftingWobble);
        terminal->setAnswer(request, answer);
    }
    return terminal;
}

} // namespace hid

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
    // The RFID test writes its request only after a display has closed, so the card
    // must answer well within the next display's 1.2 s.
    Answer card = Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(300ms);
    if (drift.slowerEachRun > 0ms) {
        card = card.slowerEachTime(drift.slowerEachRun, drift.steadyRuns, kRfidRequestsPerRun)
                   .wobbling(kDriftingWobble);
    }
    terminal->setAnswer(Request::Rfid, card);
    terminal->setAnswer(Request::Ibutton,
                        Answer::data({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}).after(300ms));
    // A swipe takes the operator a moment; the texts fill far more than the 37 data
    // bytes below which the card test reports a failure.
    terminal->setAnswer(
        Request::Track1,
        Answer::track("%B1234567890123456^DEMO/CARD HOLDER^2512101000000000000?").after(800ms));
    terminal->setAnswer(Request::Track2,
                        Answer::track(";1234567890123456=25121010000000000000?").after(800ms));
    terminal->setAnswer(
        Request::Track3,
        Answer::track(";011234567890123456==000000000000000000000000000000000000?").after(800ms));
    return terminal;
}

} // namespace hid

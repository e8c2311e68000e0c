// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimulatedTerminal.h"

#include <chrono>
#include <memory>

class QSettings;

namespace hid {

// A demo RFID reader that wears, so that the control charts have a drift to show: it
// answers steadyRuns times as usual, then each run slowerEachRun later than the run
// before. Nothing slows down by default.
struct DemoDrift
{
    std::chrono::milliseconds slowerEachRun{0};
    int steadyRuns = 30;
};

// The drift the settings ask for: "demo/rfid_slower_ms" (ms a run, nominal, so a time
// scale stretches it with the other delays) and "demo/rfid_steady_runs". A value that
// is not a number, or below 0, counts as none.
DemoDrift demoDrift(const QSettings& settings);

// The simulated terminal of the demo mode: every reader answers as demoAnswers()
// (SimulatedAnswer.h) says, like an operator who is quick but not instant; the RFID
// reader with the drift given.
std::unique_ptr<SimulatedTerminal> makeDemoTerminal(const DemoDrift& drift = {});

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks that kv3-benchmarks runs, one per process so that each one's memory
// figures start from a fresh process.
#pragma once

namespace bench {

int runHandOff();
int runPromptTiming();
int runLogGrowth(bool shown);
int runWaitingCost();
int runIdleCost();
int runStartUp();
int runStation();
int runParallelStations();
int runStationsChild();

} // namespace bench

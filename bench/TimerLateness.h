// SPDX-License-Identifier: GPL-3.0-or-later
// How late a wait of a given length ends on this machine: a Qt precise timer in an
// event loop (as a test's prompt waits) beside a bare poll() with the same time-out,
// so that what the tool adds to a specified wait can be told from what the kernel
// (or a virtual machine's timer) adds.
#pragma once

namespace timerlateness {

// Prints the figures (BenchSupport.h's rows).
void measureTimers();

} // namespace timerlateness

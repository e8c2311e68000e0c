// SPDX-License-Identifier: GPL-3.0-or-later
// How the station runner ends on a signal: Ctrl+C, and on POSIX SIGTERM and SIGHUP
// (what `timeout` and a closed terminal send), all end the run under way cleanly: the
// wait ends, the terminal is checked in, the summary is printed. A second signal ends
// the program at once. Self-pipe on POSIX (InterruptWatchPosix.cpp), the console's
// control handler on Windows (InterruptWatchWindows.cpp).
#pragma once

#include <functional>
#include <memory>

namespace station {

// Call first thing in main: from here on a signal is caught and kept, even one that
// comes before the application object exists. On POSIX a closed pipe on standard
// output becomes a failed write (EPIPE) instead of a signal that ends the program.
void catchInterrupts();

// Call once, from the main thread, after the application object exists. onInterrupt
// runs on the main thread's event loop for the first signal, also one caught before
// this call, with the exit status the signal calls for (128 + its number).
void watchInterrupts(std::function<void(int exitStatus)> onInterrupt);

// While one lives, signals wait, a second one included, and take effect after it: a
// file being replaced is never left half-way.
class InterruptsHeld
{
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

} // namespace station

// Ctrl+C for the station runner: the first one calls onInterrupt on the main thread's
// event loop, so that the run in progress can end cleanly; a second one ends the
// program at once. Self-pipe and SIGINT on POSIX (InterruptWatchPosix.cpp), the
// console's control handler on Windows (InterruptWatchWindows.cpp).
#pragma once

#include <functional>

namespace station {

// Call once, from the main thread, after the application object exists.
void watchInterrupts(std::function<void()> onInterrupt);

} // namespace station

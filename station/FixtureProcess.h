// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture's runner as a child process of kv3-test --fixtures, and how a signal to
// the shift reaches it. POSIX (FixtureProcessPosix.cpp): the child is a process group
// of its own, so that Ctrl+C at the terminal reaches it once, through the shift, and
// never twice (a second signal ends a runner at once); its signals are held from its
// start until it has taken them over, as kv3-test's launcher does. Windows
// (FixtureProcessWindows.cpp): Ctrl+C reaches every process of the console by itself.
#pragma once

class QProcess;

namespace station {

// Call before the process starts.
void prepareFixtureProcess(QProcess& process);
// The signal that ended the shift's wait, by the exit status it calls for (128 + its
// number), passed on to a runner still running.
void passInterruptOn(QProcess& process, int exitStatus);

} // namespace station

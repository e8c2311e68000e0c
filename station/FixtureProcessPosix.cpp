// SPDX-License-Identifier: GPL-3.0-or-later
#include "FixtureProcess.h"

#include <QProcess>
#include <csignal>
#include <unistd.h>

namespace station {

void prepareFixtureProcess(QProcess& process)
{
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigaddset(&held, SIGHUP);
        ::sigprocmask(SIG_BLOCK, &held, nullptr);
    });
}

void passInterruptOn(QProcess& process, int exitStatus)
{
    if (process.state() != QProcess::NotRunning && process.processId() > 0)
        ::kill(static_cast<pid_t>(process.processId()), exitStatus - 128);
}

} // namespace station

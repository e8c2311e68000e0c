// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterruptWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace station {

namespace {

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};

int g_readFd = -1;
int g_writeFd = -1;
volatile sig_atomic_t g_signals = 0;     // how many came
volatile sig_atomic_t g_held = 0;        // an InterruptsHeld lives
volatile sig_atomic_t g_deferredEnd = 0; // a second signal that came while held

void endNow(int signal)
{
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Runs on whichever thread the system picks; only async-signal-safe calls.
void onSignal(int signal)
{
    const sig_atomic_t before = g_signals;
    g_signals = before + 1;
    if (before == 0) {
        const char number = static_cast<char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &number, 1);
        return;
    }
    // A second signal ends the program at once, or as soon as the file being
    // replaced is in place.
    if (g_held)
        g_deferredEnd = signal;
    else
        endNow(signal);
}

sigset_t caughtSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int caught : kCaught)
        sigaddset(&set, caught);
    return set;
}

} // namespace

void catchInterrupts()
{
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) {
        // The handler must never block, even with the main thread long away.
        ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        g_readFd = fds[0];
        g_writeFd = fds[1];
        struct sigaction action = {};
        action.sa_handler = onSignal;
        action.sa_mask = caughtSet();
        action.sa_flags = SA_RESTART;
        for (const int caught : kCaught)
            ::sigaction(caught, &action, nullptr);
    }
    // kv3-test's launcher holds these signals while this program loads; one that came
    // meanwhile is handled now.
    const sigset_t set = caughtSet();
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void watchInterrupts(std::function<void(int exitStatus)> onInterrupt)
{
    if (g_readFd < 0)
        return;
    // A byte already waiting (a signal before the application existed) makes the
    // notifier fire at the event loop's first turn.
    auto* notifier = new QSocketNotifier(g_readFd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [notifier, onInterrupt] {
        char number = 0;
        if (::read(g_readFd, &number, 1) != 1)
            return;
        notifier->setEnabled(false); // only the first signal gets here
        onInterrupt(128 + number);
    });
}

struct InterruptsHeld::Saved
{
};

InterruptsHeld::InterruptsHeld()
{
    g_held = 1;
}

InterruptsHeld::~InterruptsHeld()
{
    g_held = 0;
    if (g_deferredEnd)
        endNow(g_deferredEnd);
}

} // namespace station

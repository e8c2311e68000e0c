// SPDX-License-Identifier: GPL-3.0-or-later
#include "StopSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace board {

namespace {

int g_readFd = -1;
int g_writeFd = -1;
volatile sig_atomic_t g_caught = 0;

// Only async-signal-safe calls: the loop hears of the first signal through the pipe; a
// second ends the program as the signal would have.
void onSignal(int signal)
{
    if (g_caught) {
        std::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_caught = 1;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_writeFd, &number, 1);
}

} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    g_readFd = fds[0];
    g_writeFd = fds[1];
    m_notifier = new QSocketNotifier(g_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char number = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_readFd, &number, 1);
        m_notifier->setEnabled(false);
        emit stopAsked();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // A browser that goes away mid-write is a closed socket, not the end of the board.
    std::signal(SIGPIPE, SIG_IGN);
}

StopSignals::~StopSignals()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

} // namespace board

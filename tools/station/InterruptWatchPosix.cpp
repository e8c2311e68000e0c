/*
 * Turns SIGINT into a call on the Qt event loop: the handler writes one byte into a socket pair,
 * and a notifier at the other end reads it and calls onInterrupt.
 */
#include "InterruptWatch.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace station {

namespace {

int g_signalFd = -1;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalFd, &byte, 1);
    // A second Ctrl+C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

void watchInterrupts(std::function<void()> onInterrupt)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return;
    g_signalFd = fds[1];
    // Installed only after g_signalFd is set, because the handler may run at once and writes to
    // it.
    std::signal(SIGINT, onSignal);
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [fd = fds[0], onInterrupt] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(fd, &byte, 1);
        onInterrupt();
    });
}

} // namespace station

// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterruptWatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <mutex>
#include <windows.h>

namespace station {

namespace {

constexpr int kInterruptStatus = 130; // as after SIGINT on POSIX

std::mutex g_mutex;
std::function<void(int)> g_onInterrupt; // under g_mutex
bool g_pending = false;                 // caught before watchInterrupts(), under g_mutex
std::atomic<bool> g_interrupted{false};

void deliver()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { g_onInterrupt(kInterruptStatus); }, Qt::QueuedConnection);
}

// Runs on a thread of the system's own; the main thread gets the call queued.
BOOL WINAPI onControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    if (g_interrupted.exchange(true))
        return FALSE; // a second Ctrl+C: the default handler ends the program
    std::lock_guard lock(g_mutex);
    if (g_onInterrupt)
        deliver();
    else
        g_pending = true;
    return TRUE;
}

} // namespace

void catchInterrupts()
{
    SetConsoleCtrlHandler(onControl, TRUE);
}

void watchInterrupts(std::function<void(int exitStatus)> onInterrupt)
{
    std::lock_guard lock(g_mutex);
    g_onInterrupt = std::move(onInterrupt);
    if (g_pending)
        deliver();
}

// The control handler only queues a call for the main thread, which acts on it at its
// next event loop turn, so a file being written is finished first anyway.
struct InterruptsHeld::Saved
{
};

InterruptsHeld::InterruptsHeld() = default;
InterruptsHeld::~InterruptsHeld() = default;

} // namespace station

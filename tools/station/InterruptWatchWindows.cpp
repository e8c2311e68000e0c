#include "InterruptWatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <windows.h>

namespace station {

namespace {

std::function<void()> g_onInterrupt;
std::atomic<bool> g_interrupted{false};

// Runs on a thread of the system's own; the main thread gets the call queued.
BOOL WINAPI onControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    if (g_interrupted.exchange(true))
        return FALSE; // a second Ctrl+C: the default handler ends the program
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { g_onInterrupt(); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void watchInterrupts(std::function<void()> onInterrupt)
{
    g_onInterrupt = std::move(onInterrupt);
    SetConsoleCtrlHandler(onControl, TRUE);
}

} // namespace station

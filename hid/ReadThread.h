// SPDX-License-Identifier: GPL-3.0-or-later
// The reading thread of one open channel: waits for the channel's next report in a
// wait that the main thread can end (ReadWait), reads one report at a time and hands it to a callback on the
// thread of a Qt context object (the main thread), waiting until the callback has
// returned, so the buffer it lends is never overwritten under the callback.
// The hand-over is one event posted to a receiver of this reader's own while the
// reading thread holds no lock: on one core the woken main thread often runs at once,
// and would otherwise block on that lock and hand the core back first.
#pragma once

#include "Backend.h"
#include "ReadWait.h"

#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

namespace hid {

// One report: its ID (byte 0), the bytes after the ID, how many were read after the
// ID, and when the reading thread read it off the channel (which may be well before
// the main thread gets it); data stays valid only during the call. An exception ends
// the reading.
using ReportCallback = std::function<void(uint8_t reportId, const uint8_t* data, uint16_t size,
                                          std::chrono::steady_clock::time_point readAt)>;

class ReadThread
{
public:
    // reportLength: the channel's input report length (at least 1). The callback
    // runs on context's thread, which must outlive the reading (stop() first); a
    // hand-over still posted when context goes is dropped with it.
    ReadThread(DeviceChannel& channel, size_t reportLength, QObject* context, ReportCallback onReport);
    ~ReadThread(); // stops first when still running
    ReadThread(const ReadThread&) = delete;
    ReadThread& operator=(const ReadThread&) = delete;

    // Main thread: ends the reading at once. A report the thread already holds is
    // still handed to the handler here, on the calling thread, before this returns.
    void stop();
    // True until the thread has ended: stopped, device gone, or a handler failed.
    bool running() const;
    // Context's thread: runs the callback for the report the thread holds, if any.
    void deliverPending();
    // Blocks until the thread holds a report for the main thread, or has ended, or
    // the time is up; true when it holds one. For diagnostics and tests.
    bool waitForHeldReport(std::chrono::milliseconds timeout);

private:
    class Receiver;

    void run();
    void handOver(size_t bytesRead, std::chrono::steady_clock::time_point readAt);

    DeviceChannel& m_channel;
    ReportCallback m_onReport;
    // Lives on context's thread as its child, and goes with this reader or with the
    // context, whichever goes first, taking any hand-over still posted to it along.
    // The reading thread posts to it by the plain pointer: the context outlives the
    // thread (its owner stops the reading first), and a QPointer is the main thread's.
    Receiver* m_receiver;
    QPointer<QObject> m_receiverAlive;
    std::vector<uint8_t> m_buffer;
    ReadWait m_wait; // after m_buffer: built from the channel in the constructor

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopRequested = false;
    bool m_holding = false;    // a report waits for the main thread
    bool m_posted = false;     // and its hand-over is queued there
    bool m_delivering = false; // the main thread is running its handler
    bool m_handlerFailed = false;
    bool m_exited = false;
    size_t m_heldBytes = 0;
    std::chrono::steady_clock::time_point m_heldReadAt;

    std::thread m_thread;
};

} // namespace hid

// The reading thread of one checked-out device: waits for the device's next report
// in a wait that the main thread can end (ReadWait), reads one report at a time and
// hands it to the main thread, waiting there until the device's data handler has returned.
#pragma once

#include "Backend.h"
#include "ReadWait.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace hid {

class HidDevice;

class ReadThread
{
public:
    // reportLength: the device's InputReportByteLength (at least 1).
    ReadThread(HidDevice& device, DeviceChannel& channel, size_t reportLength);
    ~ReadThread(); // stops first when still running
    ReadThread(const ReadThread&) = delete;
    ReadThread& operator=(const ReadThread&) = delete;

    // Main thread: ends the reading at once. A report the thread already holds is
    // still handed to the handler here, on the calling thread, before this returns.
    void stop();
    // True until the thread has ended: stopped, device gone, or a handler failed.
    bool running() const;
    // Main thread: runs the handler for the report the thread holds, if any.
    void deliverPending();
    // Blocks until the thread holds a report for the main thread, or has ended, or
    // the time is up; true when it holds one. For diagnostics and tests.
    bool waitForHeldReport(std::chrono::milliseconds timeout);

private:
    void run();
    void handOver(size_t bytesRead);

    HidDevice& m_device;
    DeviceChannel& m_channel;
    std::vector<uint8_t> m_buffer;
    ReadWait m_wait;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopRequested = false;
    bool m_holding = false;    // a report waits for the main thread
    bool m_delivering = false; // the main thread is running its handler
    bool m_handlerFailed = false;
    bool m_exited = false;
    size_t m_heldBytes = 0;

    std::thread m_thread;
};

} // namespace hid

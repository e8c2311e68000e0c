#include "ReadThread.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>

namespace hid {

ReadThread::ReadThread(DeviceChannel& channel, size_t reportLength, QObject* context, ReportCallback onReport)
    : m_channel(channel), m_context(context), m_onReport(std::move(onReport)),
      m_self(std::make_shared<ReadThread*>(this)), m_buffer(std::max<size_t>(reportLength, 1)),
      m_wait(channel)
{
    m_thread = std::thread([this] { run(); });
}

ReadThread::~ReadThread()
{
    stop();
}

bool ReadThread::running() const
{
    std::lock_guard lock(m_mutex);
    return !m_exited;
}

void ReadThread::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_wait.cancel();
    // A report the thread already holds is handled here: the thread waits for it,
    // and the main thread is this one, so waiting for the thread alone would deadlock.
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return (m_holding && !m_delivering) || m_exited; });
        if (m_exited)
            break;
        lock.unlock();
        deliverPending();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void ReadThread::deliverPending()
{
    size_t bytes = 0;
    std::chrono::steady_clock::time_point readAt;
    {
        std::lock_guard lock(m_mutex);
        if (!m_holding || m_delivering)
            return;
        m_delivering = true;
        bytes = m_heldBytes;
        readAt = m_heldReadAt;
    }
    bool failed = false;
    if (m_onReport) {
        try {
            m_onReport(m_buffer[0], m_buffer.data() + 1, static_cast<uint16_t>(bytes - 1), readAt);
        } catch (...) {
            // Not shown to the operator: the error ends this device's reading.
            failed = true;
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_delivering = false;
        m_handlerFailed = failed;
    }
    m_changed.notify_all();
}

bool ReadThread::waitForHeldReport(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [this] { return m_holding || m_exited; });
    return m_holding;
}

void ReadThread::handOver(size_t bytesRead, std::chrono::steady_clock::time_point readAt)
{
    // Posted to the context object, so the call is dropped if the context is gone
    // first; the weak handle drops it if this reader is gone (stopped and replaced).
    std::weak_ptr<ReadThread*> self = m_self;
    std::unique_lock lock(m_mutex);
    m_heldBytes = bytesRead;
    m_heldReadAt = readAt;
    m_holding = true;
    // Posted before anyone can see the report held, so that a waiter woken here knows
    // the hand-over is already queued for the main thread.
    QMetaObject::invokeMethod(
        m_context,
        [self] {
            if (const auto reader = self.lock())
                (*reader)->deliverPending();
        },
        Qt::QueuedConnection);
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_holding; });
}

void ReadThread::run()
{
    for (;;) {
        const ReadWait::Outcome ready = m_wait.wait();
        {
            std::lock_guard lock(m_mutex);
            if (m_stopRequested)
                break;
        }
        if (ready == ReadWait::Outcome::Again)
            continue;
        if (ready != ReadWait::Outcome::Ready)
            break; // the device went away, or the wait was ended
        std::fill(m_buffer.begin(), m_buffer.end(), 0);
        size_t n = 0;
        const ReadWait::Outcome outcome = m_wait.read(m_buffer.data(), m_buffer.size(), n);
        if (outcome == ReadWait::Outcome::Again)
            continue;
        if (outcome != ReadWait::Outcome::Report)
            break; // ENODEV, EIO: unplugged; anything else would spin
        handOver(n, std::chrono::steady_clock::now());
        std::lock_guard lock(m_mutex);
        if (m_handlerFailed || m_stopRequested)
            break;
    }
    {
        std::lock_guard lock(m_mutex);
        m_exited = true;
    }
    m_changed.notify_all();
}

} // namespace hid

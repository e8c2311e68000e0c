// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <algorithm>

namespace hid {

namespace {

const QEvent::Type kHandOver = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// Runs the reader's hand-over on its own thread.
class ReadThread::Receiver : public QObject
{
public:
    Receiver(ReadThread& reader, QObject* context) : QObject(context), m_reader(reader) {}

    bool event(QEvent* e) override
    {
        if (e->type() != kHandOver)
            return QObject::event(e);
        m_reader.deliverPending();
        return true;
    }

private:
    ReadThread& m_reader;
};

ReadThread::ReadThread(DeviceChannel& channel, size_t reportLength, QObject* context, ReportCallback onReport)
    : m_channel(channel), m_onReport(std::move(onReport)), m_receiver(new Receiver(*this, context)),
      m_receiverAlive(m_receiver), m_buffer(std::max<size_t>(reportLength, 1)), m_wait(channel)
{
    m_thread = std::thread([this] { run(); });
}

ReadThread::~ReadThread()
{
    stop();
    // A hand-over still posted goes with the receiver, undelivered: stop() delivered it.
    delete m_receiverAlive.data();
}

bool ReadThread::running() const
{
    std::lock_guard lock(m_mutex);
    return !m_exited;
}

void ReadThread::stop()
{
    if (!m_thread.joinable())
        return; // stopped already: nothing to wake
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
        m_posted = false;
        m_delivering = false;
        m_handlerFailed = failed;
    }
    m_changed.notify_all();
}

bool ReadThread::waitForHeldReport(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // Only once the hand-over is queued, so that a waiter that sees the report held
    // finds it delivered by the next turn of the event loop.
    m_changed.wait_for(lock, timeout, [this] { return (m_holding && m_posted) || m_exited; });
    return m_holding;
}

void ReadThread::handOver(size_t bytesRead, std::chrono::steady_clock::time_point readAt)
{
    {
        std::lock_guard lock(m_mutex);
        m_heldBytes = bytesRead;
        m_heldReadAt = readAt;
        m_holding = true;
        m_posted = false;
    }
    // Posted with no lock held (see ReadThread.h).
    QCoreApplication::postEvent(m_receiver, new QEvent(kHandOver));
    std::unique_lock lock(m_mutex);
    if (m_holding)
        m_posted = true;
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

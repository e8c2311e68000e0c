#include "ReadThread.h"

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace hid {

ReadThread::ReadThread(DeviceChannel& channel, size_t reportLength, QObject* context, ReportCallback onReport)
    : m_channel(channel), m_context(context), m_onReport(std::move(onReport)),
      m_self(std::make_shared<ReadThread*>(this)), m_buffer(std::max<size_t>(reportLength, 1))
{
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { run(); });
}

ReadThread::~ReadThread()
{
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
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
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(m_wakeFd, &one, sizeof one);
    }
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
    {
        std::lock_guard lock(m_mutex);
        if (!m_holding || m_delivering)
            return;
        m_delivering = true;
        bytes = m_heldBytes;
    }
    bool failed = false;
    if (m_onReport) {
        try {
            m_onReport(m_buffer[0], m_buffer.data() + 1, static_cast<uint16_t>(bytes - 1));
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

void ReadThread::handOver(size_t bytesRead)
{
    // Posted to the context object, so the call is dropped if the context is gone
    // first; the weak handle drops it if this reader is gone (stopped and replaced).
    std::weak_ptr<ReadThread*> self = m_self;
    std::unique_lock lock(m_mutex);
    m_heldBytes = bytesRead;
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
        pollfd fds[2] = {{m_channel.pollFd(), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_stopRequested)
                break;
        }
        if (fds[1].revents)
            break;
        const short events = fds[0].revents;
        if (!(events & POLLIN)) {
            if (events & (POLLHUP | POLLERR | POLLNVAL))
                break; // the device went away
            continue;
        }
        std::fill(m_buffer.begin(), m_buffer.end(), 0);
        const ssize_t n = m_channel.read(m_buffer.data(), m_buffer.size());
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break; // ENODEV, EIO: unplugged; anything else would spin
        }
        if (n == 0) {
            if (events & POLLHUP)
                break;
            continue;
        }
        handOver(static_cast<size_t>(n));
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidrawWatcher.h"

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>

namespace hid {

namespace {
// IN_ATTRIB because udev grants the user access (an ACL change) only after the node
// exists: the node may become usable without being created again.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM;

bool concernsHidraw(const inotify_event& event)
{
    if (event.mask & IN_Q_OVERFLOW)
        return true; // events were lost; one of them may have been ours
    return event.len > 0 && std::string_view(event.name).starts_with("hidraw");
}
} // namespace

HidrawWatcher::HidrawWatcher(const std::string& devRoot, std::function<void()> onChange)
    : m_onChange(std::move(onChange))
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0) {
        qWarning("hidraw: inotify unavailable (%s); devices plugged in later will not be seen",
                 std::strerror(errno));
        return;
    }
    if (inotify_add_watch(m_fd, devRoot.c_str(), kEvents) < 0) {
        qWarning("hidraw: cannot watch %s (%s); devices plugged in later will not be seen", devRoot.c_str(),
                 std::strerror(errno));
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { drainEvents(); });
}

HidrawWatcher::~HidrawWatcher()
{
    m_notifier.reset(); // before the descriptor it watches goes
    if (m_fd >= 0)
        ::close(m_fd);
}

void HidrawWatcher::drainEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool relevant = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EAGAIN: the batch is drained
        for (ssize_t pos = 0; pos < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
            relevant = relevant || concernsHidraw(*event);
            pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (relevant && m_onChange)
        m_onChange();
}

} // namespace hid

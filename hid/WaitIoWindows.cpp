// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaitIo.h"
#include "WaitTableWindows.h"

#include <optional>

namespace hid::waitio {

namespace {

class WakeCounter final : public WaitObject
{
public:
    short events() const override { return count ? kReadable : 0; }
    uint64_t count = 0;
};

} // namespace

std::shared_ptr<WaitObject> WaitTable::find(int fd) const
{
    const auto it = objects.find(fd);
    return it == objects.end() ? nullptr : it->second;
}

int WaitTable::add(std::shared_ptr<WaitObject> object)
{
    const int fd = next++;
    objects[fd] = std::move(object);
    return fd;
}

WaitTable& waitTable()
{
    static WaitTable table;
    return table;
}

int makeWakeCounter()
{
    WaitTable& t = waitTable();
    std::lock_guard lock(t.mutex);
    return t.add(std::make_shared<WakeCounter>());
}

void signal(int wakeFd)
{
    WaitTable& t = waitTable();
    std::lock_guard lock(t.mutex);
    if (const auto counter = std::dynamic_pointer_cast<WakeCounter>(t.find(wakeFd)))
        ++counter->count;
    t.changed.notify_all();
}

void drain(int wakeFd)
{
    WaitTable& t = waitTable();
    std::lock_guard lock(t.mutex);
    if (const auto counter = std::dynamic_pointer_cast<WakeCounter>(t.find(wakeFd)))
        counter->count = 0;
}

void close(int fd)
{
    WaitTable& t = waitTable();
    std::lock_guard lock(t.mutex);
    if (const auto object = t.find(fd)) {
        object->closing();
        t.objects.erase(fd);
    }
    t.changed.notify_all();
}

int poll(PollFd* fds, size_t count, std::optional<std::chrono::steady_clock::duration> timeout)
{
    WaitTable& t = waitTable();
    const auto deadline = timeout ? std::optional(std::chrono::steady_clock::now() + *timeout) : std::nullopt;
    std::unique_lock lock(t.mutex);
    for (;;) {
        int ready = 0;
        for (size_t i = 0; i < count; ++i) {
            const auto object = t.find(fds[i].fd);
            const short e = object ? object->events() : kError;
            fds[i].revents = static_cast<short>(e & (fds[i].events | kHangUp | kError));
            if (fds[i].revents)
                ++ready;
        }
        if (ready)
            return ready;
        if (!deadline) {
            t.changed.wait(lock);
        } else if (t.changed.wait_until(lock, *deadline) == std::cv_status::timeout) {
            for (size_t i = 0; i < count; ++i)
                fds[i].revents = 0;
            return 0;
        }
    }
}

} // namespace hid::waitio

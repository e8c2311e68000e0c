#include "SimIo.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace hid::simio {

namespace {

// A report queue per end, as deep as a socket's buffer is in practice for reports
// of this size: a reader that does not read loses what comes after.
constexpr size_t kQueueDepth = 256;

struct Object
{
    bool wakeCounter = false;
    uint64_t count = 0; // wake counter
    // Packet end:
    std::deque<std::vector<uint8_t>> inbox;
    std::weak_ptr<Object> peer;
    bool hungUp = false; // set on both ends by hangUp() and by closing either end
};

// One lock and one condition for every object: the simulator is the only user, and
// a poll over several ends must see a change to any of them.
struct Registry
{
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, std::shared_ptr<Object>> objects;
    int next = 1000; // never taken for a C runtime descriptor by mistake
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<Object> find(Registry& r, int fd)
{
    const auto it = r.objects.find(fd);
    return it == r.objects.end() ? nullptr : it->second;
}

short eventsOf(const std::shared_ptr<Object>& o)
{
    if (!o)
        return kError;
    if (o->wakeCounter)
        return o->count ? kReadable : 0;
    short e = o->inbox.empty() ? 0 : kReadable;
    if (o->hungUp)
        e |= kReadable | kHangUp;
    return e;
}

// Runs step on the packet end that fd names, under the registry's lock, until it gives
// an answer; while it gives none, waits for a change, or fails with EAGAIN when told
// not to wait. Anything but a packet end fails with EBADF.
template <class Step> ssize_t onPacketEnd(int fd, bool wait, Step step)
{
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    for (;;) {
        const auto o = find(r, fd);
        if (!o || o->wakeCounter) {
            errno = EBADF;
            return -1;
        }
        if (const std::optional<ssize_t> answer = step(r, *o))
            return *answer;
        if (!wait) {
            errno = EAGAIN;
            return -1;
        }
        r.changed.wait(lock);
    }
}

} // namespace

bool packetPair(int ends[2])
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto a = std::make_shared<Object>();
    auto b = std::make_shared<Object>();
    a->peer = b;
    b->peer = a;
    ends[0] = r.next++;
    ends[1] = r.next++;
    r.objects[ends[0]] = a;
    r.objects[ends[1]] = b;
    return true;
}

ssize_t receive(int fd, uint8_t* buf, size_t len, bool wait)
{
    return onPacketEnd(fd, wait, [&](Registry& r, Object& o) -> std::optional<ssize_t> {
        if (!o.inbox.empty()) {
            std::vector<uint8_t> packet = std::move(o.inbox.front());
            o.inbox.pop_front();
            const size_t n = std::min(len, packet.size());
            std::memcpy(buf, packet.data(), n);
            r.changed.notify_all();
            return static_cast<ssize_t>(n);
        }
        if (o.hungUp)
            return 0;
        return std::nullopt;
    });
}

ssize_t send(int fd, const uint8_t* data, size_t len, bool wait)
{
    return onPacketEnd(fd, wait, [&](Registry& r, Object& o) -> std::optional<ssize_t> {
        const auto peer = o.peer.lock();
        if (o.hungUp || !peer) {
            errno = EPIPE;
            return -1;
        }
        if (peer->inbox.size() < kQueueDepth) {
            peer->inbox.emplace_back(data, data + len);
            r.changed.notify_all();
            return static_cast<ssize_t>(len);
        }
        return std::nullopt;
    });
}

void hangUp(int fd)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (const auto o = find(r, fd)) {
        o->hungUp = true;
        if (const auto peer = o->peer.lock())
            peer->hungUp = true;
    }
    r.changed.notify_all();
}

void close(int fd)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (const auto o = find(r, fd)) {
        if (const auto peer = o->peer.lock())
            peer->hungUp = true;
        r.objects.erase(fd);
    }
    r.changed.notify_all();
}

int makeWakeCounter()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto o = std::make_shared<Object>();
    o->wakeCounter = true;
    const int fd = r.next++;
    r.objects[fd] = std::move(o);
    return fd;
}

void signal(int wakeFd)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (const auto o = find(r, wakeFd))
        ++o->count;
    r.changed.notify_all();
}

void drain(int wakeFd)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (const auto o = find(r, wakeFd))
        o->count = 0;
}

int poll(PollFd* fds, size_t count, std::optional<std::chrono::steady_clock::duration> timeout)
{
    Registry& r = registry();
    const auto deadline = timeout ? std::optional(std::chrono::steady_clock::now() + *timeout) : std::nullopt;
    std::unique_lock lock(r.mutex);
    for (;;) {
        int ready = 0;
        for (size_t i = 0; i < count; ++i) {
            const short e = eventsOf(find(r, fds[i].fd));
            fds[i].revents = static_cast<short>(e & (fds[i].events | kHangUp | kError));
            if (fds[i].revents)
                ++ready;
        }
        if (ready)
            return ready;
        if (!deadline) {
            r.changed.wait(lock);
        } else if (r.changed.wait_until(lock, *deadline) == std::cv_status::timeout) {
            for (size_t i = 0; i < count; ++i)
                fds[i].revents = 0;
            return 0;
        }
    }
}

} // namespace hid::simio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacketPair.h"
#include "hid/WaitIo.h"
#include "hid/WaitTableWindows.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace sim::packets {

namespace {

using hid::waitio::WaitTable;

// A report queue per end, as deep as a socket's buffer is in practice for reports
// of this size: a reader that does not read loses what comes after.
constexpr size_t kQueueDepth = 256;

class PacketEnd final : public hid::waitio::WaitObject
{
public:
    short events() const override
    {
        short e = inbox.empty() ? 0 : hid::waitio::kReadable;
        if (hungUp)
            e |= hid::waitio::kReadable | hid::waitio::kHangUp;
        return e;
    }
    void closing() override
    {
        if (const auto other = peer.lock())
            other->hungUp = true;
    }

    std::deque<std::vector<uint8_t>> inbox;
    std::weak_ptr<PacketEnd> peer;
    bool hungUp = false; // set on both ends by hangUp() and by closing either end
};

// Runs step on the packet end that fd names, under the table's lock, until it gives an
// answer; while it gives none, waits for a change, or fails with EAGAIN when told not to
// wait. Anything but a packet end fails with EBADF.
template <class Step> ssize_t onPacketEnd(int fd, bool wait, Step step)
{
    WaitTable& t = hid::waitio::waitTable();
    std::unique_lock lock(t.mutex);
    for (;;) {
        const auto end = std::dynamic_pointer_cast<PacketEnd>(t.find(fd));
        if (!end) {
            errno = EBADF;
            return -1;
        }
        if (const std::optional<ssize_t> answer = step(t, *end))
            return *answer;
        if (!wait) {
            errno = EAGAIN;
            return -1;
        }
        t.changed.wait(lock);
    }
}

} // namespace

bool packetPair(int ends[2])
{
    WaitTable& t = hid::waitio::waitTable();
    std::lock_guard lock(t.mutex);
    auto a = std::make_shared<PacketEnd>();
    auto b = std::make_shared<PacketEnd>();
    a->peer = b;
    b->peer = a;
    ends[0] = t.add(a);
    ends[1] = t.add(b);
    return true;
}

ssize_t receive(int fd, uint8_t* buf, size_t len, bool wait)
{
    return onPacketEnd(fd, wait, [&](WaitTable& t, PacketEnd& end) -> std::optional<ssize_t> {
        if (!end.inbox.empty()) {
            std::vector<uint8_t> packet = std::move(end.inbox.front());
            end.inbox.pop_front();
            const size_t n = std::min(len, packet.size());
            std::memcpy(buf, packet.data(), n);
            t.changed.notify_all();
            return static_cast<ssize_t>(n);
        }
        if (end.hungUp)
            return 0;
        return std::nullopt;
    });
}

ssize_t send(int fd, const uint8_t* data, size_t len, bool wait)
{
    return onPacketEnd(fd, wait, [&](WaitTable& t, PacketEnd& end) -> std::optional<ssize_t> {
        const auto peer = end.peer.lock();
        if (end.hungUp || !peer) {
            errno = EPIPE;
            return -1;
        }
        if (peer->inbox.size() < kQueueDepth) {
            peer->inbox.emplace_back(data, data + len);
            t.changed.notify_all();
            return static_cast<ssize_t>(len);
        }
        return std::nullopt;
    });
}

void hangUp(int fd)
{
    WaitTable& t = hid::waitio::waitTable();
    std::lock_guard lock(t.mutex);
    if (const auto end = std::dynamic_pointer_cast<PacketEnd>(t.find(fd))) {
        end->hungUp = true;
        if (const auto peer = end->peer.lock())
            peer->hungUp = true;
    }
    t.changed.notify_all();
}

} // namespace sim::packets

// The few descriptor calls that the simulated terminal and the reading thread's wait
// make: message-keeping packet pairs, a wake-up counter and a poll over both. On
// Linux they are the kernel's own (socketpair SOCK_SEQPACKET, eventfd, ppoll); on
// Windows, which has none of them, the same calls work on in-process objects, so the
// simulated terminal and demo mode run there unchanged.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace hid::simio {

struct PollFd
{
    int fd = -1;
    short events = 0;
    short revents = 0;
};
inline constexpr short kReadable = 0x1; // a packet is waiting, or the end was hung up
inline constexpr short kHangUp = 0x2;   // the pair is hung up or the other end closed
inline constexpr short kError = 0x4;    // not an open descriptor

// Both ends of a new pair; false with errno set on failure.
bool packetPair(int ends[2]);
// One packet into buf, cut to len. 0 once the pair is hung up and empty; -1 with
// EAGAIN when nothing waits and wait is false.
ssize_t receive(int fd, uint8_t* buf, size_t len, bool wait);
// One packet to the other end; -1 with EPIPE when hung up, EAGAIN when its queue is
// full and wait is false.
ssize_t send(int fd, const uint8_t* data, size_t len, bool wait);
// Both directions end for both ends; the descriptor stays open.
void hangUp(int fd);
void close(int fd);

// A counter that reads as readable while not zero.
int makeWakeCounter();
void signal(int wakeFd);
void drain(int wakeFd);

// Waits until one of fds has an event (or kHangUp/kError, always reported), or the
// time is up (none: no limit). Returns the number with events, -1 with errno set.
int poll(PollFd* fds, size_t count, std::optional<std::chrono::steady_clock::duration> timeout);

} // namespace hid::simio

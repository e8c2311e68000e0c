// SPDX-License-Identifier: GPL-3.0-or-later
// What the reading thread's wait is made of: a wake-up counter and a poll over it and
// a device's descriptor. On Linux they are the kernel's own (eventfd, ppoll); on
// Windows, which has neither, in-process objects in a table of their own
// (WaitTableWindows.h), where the simulator's packet pairs (sim/PacketPair.h) live
// too, so that one poll waits on both.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace hid::waitio {

struct PollFd
{
    int fd = -1;
    short events = 0;
    short revents = 0;
};
inline constexpr short kReadable = 0x1; // something waits to be read, or the end was hung up
inline constexpr short kHangUp = 0x2;   // the descriptor's far end hung up or closed
inline constexpr short kError = 0x4;    // not an open descriptor

// A counter that reads as readable while not zero; -1 with errno set on failure.
int makeWakeCounter();
void signal(int wakeFd);
void drain(int wakeFd);
void close(int fd);

// Waits until one of fds has an event (or kHangUp/kError, always reported), or the
// time is up (none: no limit). Returns the number with events, -1 with errno set.
int poll(PollFd* fds, size_t count, std::optional<std::chrono::steady_clock::duration> timeout);

} // namespace hid::waitio

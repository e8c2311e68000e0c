// SPDX-License-Identifier: GPL-3.0-or-later
// Message-keeping packet pairs between the simulated terminal and the host's reading
// of it: on Linux a SOCK_SEQPACKET socket pair (PacketPairPosix.cpp), on Windows
// in-process ends in the HID layer's wait table (PacketPairWindows.cpp). Either way
// an end is a descriptor that hid/WaitIo.h polls and closes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace sim::packets {

// Both ends of a new pair; false with errno set on failure.
bool packetPair(int ends[2]);
// One packet into buf, cut to len. 0 once the pair is hung up and empty; -1 with
// EAGAIN when nothing waits and wait is false.
ssize_t receive(int fd, uint8_t* buf, size_t len, bool wait);
// One packet to the other end; -1 with EPIPE when hung up, EAGAIN when its queue is
// full and wait is false.
ssize_t send(int fd, const uint8_t* data, size_t len, bool wait);
// Both directions end for both ends; the descriptor stays open (close it with
// hid::waitio::close).
void hangUp(int fd);

} // namespace sim::packets

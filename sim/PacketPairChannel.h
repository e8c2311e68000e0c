// SPDX-License-Identifier: GPL-3.0-or-later
// An open device made of one end of a packet pair (PacketPair.h: a SOCK_SEQPACKET
// socket pair on Linux, an in-process pair on Windows), for backends whose far end is
// a program rather than the kernel (the simulated terminal, test doubles, benchmarks).
// A sequenced-packet pair keeps every report whole, as a hidraw node does, and shows
// the far end's hang-up as POLLHUP.
#pragma once

#include "hid/Backend.h"

#include <memory>

namespace sim {

class PacketPairChannel final : public hid::DeviceChannel
{
public:
    // Makes a pair: the channel takes one end and peerFd receives the other, which
    // the caller owns and closes. nullptr, with errno set, when no pair can be made.
    static std::unique_ptr<PacketPairChannel> create(int& peerFd);

    explicit PacketPairChannel(int fd) : m_fd(fd) {}
    ~PacketPairChannel() override;
    PacketPairChannel(const PacketPairChannel&) = delete;
    PacketPairChannel& operator=(const PacketPairChannel&) = delete;

    int pollFd() const override { return m_fd; }
    ssize_t read(uint8_t* buf, size_t len) override;
    // An empty report is refused: the far end would read it as the end of the stream.
    bool write(const uint8_t* report, size_t len) override;

private:
    int m_fd;
};

} // namespace sim

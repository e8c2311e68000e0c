// SPDX-License-Identifier: GPL-3.0-or-later
#include "PacketPairChannel.h"

#include "PacketPair.h"
#include "hid/WaitIo.h"

namespace sim {

std::unique_ptr<PacketPairChannel> PacketPairChannel::create(int& peerFd)
{
    peerFd = -1;
    int ends[2];
    if (!packets::packetPair(ends))
        return nullptr;
    peerFd = ends[1];
    return std::make_unique<PacketPairChannel>(ends[0]);
}

PacketPairChannel::~PacketPairChannel()
{
    hid::waitio::close(m_fd);
}

ssize_t PacketPairChannel::read(uint8_t* buf, size_t len)
{
    return packets::receive(m_fd, buf, len, true);
}

bool PacketPairChannel::write(const uint8_t* report, size_t len)
{
    if (len == 0)
        return false;
    return packets::send(m_fd, report, len, true) == static_cast<ssize_t>(len);
}

} // namespace sim

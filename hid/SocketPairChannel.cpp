#include "SocketPairChannel.h"

#include "SimIo.h"

namespace hid {

std::unique_ptr<SocketPairChannel> SocketPairChannel::create(int& peerFd)
{
    peerFd = -1;
    int ends[2];
    if (!simio::packetPair(ends))
        return nullptr;
    peerFd = ends[1];
    return std::make_unique<SocketPairChannel>(ends[0]);
}

SocketPairChannel::~SocketPairChannel()
{
    simio::close(m_fd);
}

ssize_t SocketPairChannel::read(uint8_t* buf, size_t len)
{
    return simio::receive(m_fd, buf, len, true);
}

bool SocketPairChannel::write(const uint8_t* report, size_t len)
{
    if (len == 0)
        return false;
    return simio::send(m_fd, report, len, true) == static_cast<ssize_t>(len);
}

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PairBackend.h"

#include "sim/Kv3Descriptor.h"
#include "sim/PacketPairChannel.h"

#include <sys/socket.h>
#include <unistd.h>

namespace bench {

PairBackend::PairBackend()
{
    m_identity.key = "bench:kv3";
    m_identity.vendorId = hid::kKv3VendorId;
    m_identity.productId = hid::kKv3ProductId;
    m_identity.productName = hid::kKv3ProductName;
    m_identity.productNameReadable = true;
    m_identity.reportDescriptor = hid::kv3TerminalDescriptor();
}

PairBackend::~PairBackend()
{
    if (const int fd = m_peer.exchange(-1); fd >= 0)
        ::close(fd);
}

std::unique_ptr<hid::DeviceChannel> PairBackend::open(const hid::DeviceIdentity& /*device*/)
{
    int peer = -1;
    auto channel = sim::PacketPairChannel::create(peer);
    if (!channel)
        return nullptr;
    if (const int old = m_peer.exchange(peer); old >= 0)
        ::close(old);
    return channel;
}

bool PairBackend::send(const uint8_t* report, size_t length)
{
    const int fd = m_peer.load();
    return fd >= 0 && ::send(fd, report, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

} // namespace bench

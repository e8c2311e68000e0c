// SPDX-License-Identifier: GPL-3.0-or-later
// A HID backend with one KV3 terminal endpoint whose far end the benchmark holds: every
// open() makes a SOCK_SEQPACKET pair, as the simulated terminal does, but here the
// benchmark itself sends on the peer, so that a timestamp can be taken right before
// the report becomes readable.
#pragma once

#include "hid/Backend.h"

#include <atomic>
#include <cstdint>

namespace bench {

class PairBackend : public hid::Backend
{
public:
    PairBackend();
    ~PairBackend() override;

    std::vector<hid::DeviceIdentity> enumerate() override { return {m_identity}; }
    // The previous connection's peer is closed: only the newest open() is fed.
    std::unique_ptr<hid::DeviceChannel> open(const hid::DeviceIdentity& device) override;
    void startWatching(std::function<void()>) override {}

    // Sends one input report to the newest connection. Any thread.
    bool send(const uint8_t* report, size_t length);

private:
    hid::DeviceIdentity m_identity;
    std::atomic<int> m_peer{-1};
};

} // namespace bench

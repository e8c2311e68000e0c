// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory device source for the HID layer: identities the test chooses, each
// opened as one end of a SOCK_SEQPACKET pair whose other end the test holds.
#pragma once

#include "hid/Backend.h"
#include "sim/PacketPairChannel.h"

#include <cerrno>
#include <map>
#include <memory>
#include <unistd.h>

namespace testing_support {

class FakeHidBackend : public hid::Backend
{
public:
    struct Entry
    {
        hid::DeviceIdentity identity;
        bool openable = true;
        int openError = EACCES; // errno of an open that fails
        int peerFd = -1;        // the test's end, once opened
    };

    ~FakeHidBackend() override
    {
        for (auto& e : entries)
            if (e.peerFd >= 0)
                ::close(e.peerFd);
    }

    std::vector<hid::DeviceIdentity> enumerate() override
    {
        std::vector<hid::DeviceIdentity> out;
        for (auto& e : entries)
            out.push_back(e.identity);
        return out;
    }

    std::unique_ptr<hid::DeviceChannel> open(const hid::DeviceIdentity& device) override
    {
        ++openCalls;
        for (auto& e : entries) {
            if (e.identity.key != device.key)
                continue;
            if (!e.openable) {
                errno = e.openError;
                return nullptr;
            }
            int peer = -1;
            auto channel = sim::PacketPairChannel::create(peer);
            if (!channel)
                return nullptr;
            if (e.peerFd >= 0)
                ::close(e.peerFd);
            e.peerFd = peer;
            return channel;
        }
        return nullptr;
    }

    void startWatching(std::function<void()> onChange) override { notify = std::move(onChange); }

    Entry& add(uint16_t vid, uint16_t pid, std::u16string name, std::vector<uint8_t> descriptor = {},
               bool nameReadable = true)
    {
        hid::DeviceIdentity id;
        id.key = "fake:" + std::to_string(nextKey++);
        id.vendorId = vid;
        id.productId = pid;
        id.productName = std::move(name);
        id.productNameReadable = nameReadable;
        id.reportDescriptor = std::move(descriptor);
        entries.push_back({id});
        return entries.back();
    }

    std::vector<Entry> entries;
    std::function<void()> notify;
    int openCalls = 0;
    int nextKey = 0;
};

} // namespace testing_support

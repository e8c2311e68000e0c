// SPDX-License-Identifier: GPL-3.0-or-later
// Windows: the in-process objects that stand for descriptors, in one table under one
// lock and one condition, so that a poll over several of them sees a change to any.
// The wake-up counters are hid's (WaitIoWindows.cpp); the simulator adds its packet
// ends (sim/PacketPairWindows.cpp).
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace hid::waitio {

class WaitObject
{
public:
    virtual ~WaitObject() = default;
    // The events it has now (kReadable, kHangUp); called under the table's lock.
    virtual short events() const = 0;
    // Called under the table's lock as its descriptor is closed.
    virtual void closing() {}
};

struct WaitTable
{
    std::mutex mutex;
    std::condition_variable changed; // notified on every change of any object
    std::map<int, std::shared_ptr<WaitObject>> objects;
    int next = 1000; // never taken for a C runtime descriptor by mistake

    // Under the lock: the object a descriptor names, or nullptr.
    std::shared_ptr<WaitObject> find(int fd) const;
    // Under the lock: a new descriptor for the object.
    int add(std::shared_ptr<WaitObject> object);
};

WaitTable& waitTable();

} // namespace hid::waitio

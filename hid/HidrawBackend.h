// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux backend: hidraw nodes, identified through sysfs and opened in /dev.
#pragma once

#include "Backend.h"

#include <functional>
#include <memory>
#include <string>

namespace hid {

class HidrawWatcher;

class HidrawBackend : public Backend
{
public:
    // Same signature as ::open(2). Tests hand in their own so that a node opens onto
    // a socket pair; everything else runs as in production.
    using OpenFunction = std::function<int(const char* path, int flags)>;

    explicit HidrawBackend(std::string sysRoot = "/sys", std::string devRoot = "/dev",
                           OpenFunction openFunction = {}, std::string procRoot = "/proc");
    ~HidrawBackend() override;

    // Every <sysRoot>/class/hidraw/hidrawN whose node <devRoot>/hidrawN exists, by
    // increasing N. The node check keeps a device out of the list once its node is
    // gone: the kernel removes the node before the sysfs entry, and the removal
    // notice comes from the node. key is the node's path.
    std::vector<DeviceIdentity> enumerate() override;
    // Opens key read-write, non-blocking, and takes its lock (HidrawLocks.h); nullptr
    // with open()'s errno when it fails (EACCES without the udev rule, ENOENT or ENODEV
    // when the device is gone), EBUSY when another process holds the lock.
    std::unique_ptr<DeviceChannel> open(const DeviceIdentity& device) override;
    // Watches devRoot with inotify; a second call replaces the first watch.
    void startWatching(std::function<void()> onChange) override;
    // The lock's holder, from <procRoot>/locks.
    std::string holderOf(const DeviceIdentity& device) override;

private:
    std::string m_sysRoot;
    std::string m_devRoot;
    std::string m_procRoot;
    OpenFunction m_open;
    std::unique_ptr<HidrawWatcher> m_watcher;
};

// The system's hidraw devices (/sys and /dev), where the tool finds the real terminal.
std::unique_ptr<Backend> makeHidrawBackend();

} // namespace hid

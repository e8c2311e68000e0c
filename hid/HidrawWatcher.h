// SPDX-License-Identifier: GPL-3.0-or-later
// Notices of hidraw nodes coming and going in a /dev folder, through inotify, so that
// it works with or without udev and on a folder that a test builds.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

namespace hid {

class HidrawWatcher
{
public:
    // Watches devRoot from now on; onChange runs on the creating thread's event loop,
    // once per batch of events that touched a "hidraw*" name. Watching nothing (a
    // warning is logged) when inotify cannot be set up.
    HidrawWatcher(const std::string& devRoot, std::function<void()> onChange);
    ~HidrawWatcher();
    HidrawWatcher(const HidrawWatcher&) = delete;
    HidrawWatcher& operator=(const HidrawWatcher&) = delete;

private:
    void drainEvents();

    int m_fd = -1;
    std::function<void()> m_onChange;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace hid

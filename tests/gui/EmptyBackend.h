// SPDX-License-Identifier: GPL-3.0-or-later
// A HID backend with no devices: the window's controller is built on it.
#pragma once

#include "hid/Backend.h"

class EmptyBackend : public hid::Backend
{
public:
    std::vector<hid::DeviceIdentity> enumerate() override { return {}; }
    std::unique_ptr<hid::DeviceChannel> open(const hid::DeviceIdentity&) override { return nullptr; }
    void startWatching(std::function<void()>) override {}
};

#pragma once

#include "Backend.h"

#include <memory>

namespace hid {

// The environment variable that turns on the demo mode: when it is set to 1 the
// HID layer offers the simulated terminal in place of the real devices.
inline constexpr const char* kDemoEnvironmentVariable = "KV3_DEMO";

// hidraw devices, or the simulated terminal in demo mode.
std::unique_ptr<Backend> makeDefaultBackend();

} // namespace hid

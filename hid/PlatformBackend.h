// The platform's own source of HID devices: hidraw on Linux (HidrawPlatformBackend.cpp),
// SetupAPI and hid.dll on Windows (WindowsBackend.cpp).
#pragma once

#include "Backend.h"

#include <memory>

namespace hid {

std::unique_ptr<Backend> makePlatformBackend();

} // namespace hid

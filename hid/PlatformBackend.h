// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's own source of HID devices: hidraw on Linux (PlatformBackendPosix.cpp),
// SetupAPI and hid.dll on Windows (PlatformBackendWindows.cpp).
#pragma once

#include "Backend.h"

#include <memory>

namespace hid {

std::unique_ptr<Backend> makePlatformBackend();

} // namespace hid

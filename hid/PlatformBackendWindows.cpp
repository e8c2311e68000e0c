// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlatformBackend.h"
#include "WindowsBackend.h"

namespace hid {

std::unique_ptr<Backend> makePlatformBackend()
{
    return std::make_unique<WindowsBackend>();
}

} // namespace hid

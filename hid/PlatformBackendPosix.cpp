// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidrawBackend.h"
#include "PlatformBackend.h"

namespace hid {

std::unique_ptr<Backend> makePlatformBackend()
{
    return makeHidrawBackend();
}

} // namespace hid

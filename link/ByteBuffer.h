// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace kv3 {

// Growable array of bytes, zero-filled when sized.
using ByteBuffer = std::vector<uint8_t>;

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace kv3 {

// Checksum of a command frame over buffer[2] .. buffer[count - 1]: starting from
// buffer[2], each further byte folds in as NOT (c XOR b). 0 when count < 4, in
// which case nothing is read.
uint8_t FrameChecksum(const uint8_t* buffer, int32_t count);

} // namespace kv3

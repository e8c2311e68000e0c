// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameChecksum.h"

namespace kv3 {

uint8_t FrameChecksum(const uint8_t* buffer, int32_t count)
{
    if (count < 4)
        return 0x00;
    uint8_t c = buffer[2];
    for (int32_t i = 3; i < count; ++i)
        c = static_cast<uint8_t>(~(c ^ buffer[i]));
    return c;
}

} // namespace kv3

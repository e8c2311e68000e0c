// SPDX-License-Identifier: GPL-3.0-or-later
// The receipt printer's own commands, sent raw: the drawer kick and the cut.
#pragma once

#include <array>
#include <cstdint>

namespace kv3 {

enum class CutMode
{
    Full,
    Half
};

// ESC C n 00 00: opens drawer 0 or 1 (any other number is taken as 0).
std::array<uint8_t, 5> drawerCommand(int drawer);
// GS V 01 'I' for a full cut, GS V 00 'H' for a half cut.
std::array<uint8_t, 4> cutCommand(CutMode mode);

} // namespace kv3

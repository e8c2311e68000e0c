// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrinterCommands.h"

namespace kv3 {

std::array<uint8_t, 5> drawerCommand(int drawer)
{
    std::array<uint8_t, 5> command = {0x1B, 0x43, 0x00, 0x00, 0x00};
    if (drawer == 1)
        command[2] = 0x01;
    return command;
}

std::array<uint8_t, 4> cutCommand(CutMode mode)
{
    if (mode == CutMode::Full)
        return {0x1D, 0x56, 0x01, 0x49};
    return {0x1D, 0x56, 0x00, 0x48};
}

} // namespace kv3

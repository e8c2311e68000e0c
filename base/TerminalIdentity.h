// SPDX-License-Identifier: GPL-3.0-or-later
// How the KV3 terminal's HID endpoint names itself: the lookup searches for it and
// the simulated terminal presents it, so both read it from here.
#pragma once

#include <cstdint>

namespace kv3 {

inline constexpr uint16_t kTerminalVendorId = 0x0483;
inline constexpr uint16_t kTerminalProductId = 0x5840;
// The product string as the device reports it (UTF-16, as HID strings are).
inline constexpr char16_t kTerminalProductString[] = u"RAZAZURORAV-2";

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kv3 {

// Makes "Tahoma" available to both windows: the installed family when there is one,
// else the free Tahoma that wine ships, which fontconfig does not list. Chinese text
// falls back to WenQuanYi Micro Hei. Call once after the QApplication exists.
void installFonts();

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// Character rules shared by the lookup, the display frame and the track text.
#pragma once

#include <QString>

namespace kv3 {

// Without the characters up to U+0020 at both ends (blanks, tabs, control characters);
// other white space such as U+3000 stays.
QString trimControlAndBlank(const QString& text);
// Letters a to z turned into A to Z; every other character kept.
QString upperAsciiLetters(const QString& text);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// How an error's message reads where the operator sees it.
#pragma once

#include <QString>

namespace kv3 {

// The message with a full stop added when its last character's code is above that of
// "." (so "设备" gains one, "!", "-" and "." do not, and an empty message stays empty).
QString errorBoxText(const QString& message);

} // namespace kv3

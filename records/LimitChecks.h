// SPDX-License-Identifier: GPL-3.0-or-later
// The limit checks, as pure functions: a reading against the value a profile names.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace kv3 {

// The reading is exactly the text expected.
bool matchesExactly(const QString& read, const QString& expected);
// The pattern matches the whole reading.
bool matchesWhole(const QString& read, const QRegularExpression& pattern);
// The reading's hex digits begin with the prefix's (case aside).
bool beginsWithHex(const QString& readHex, const QString& prefixHex);
// The reply came within the limit (a reply of exactly the limit is within it).
bool withinReplyTime(double replyMs, qint64 limitMs);

} // namespace kv3

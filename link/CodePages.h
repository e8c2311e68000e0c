// SPDX-License-Identifier: GPL-3.0-or-later
// Text in the display's code page 936 (GBK) and in the system's ANSI code page, the
// log file's, encoded one code point at a time: each character the code page cannot
// give becomes its default '?', one for each, a character outside the basic plane too.
// Only the ANSI conversion on Windows takes the system's best fit first.
// Through Qt's converters where Qt has them (built with ICU, as on Linux), through the
// system's own on Windows, where Qt without ICU has no code page 936.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv3 {

QByteArray codePage936(const QString& text);
QByteArray ansiCodePage(const QString& text);

// The width of the code point at i: 2 for a surrogate pair, otherwise 1 (a lone
// surrogate included).
qsizetype codePointWidth(const QString& text, qsizetype i);

} // namespace kv3

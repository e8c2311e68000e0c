// SPDX-License-Identifier: GPL-3.0-or-later
// Characters that do not show themselves: a name holding one looks like another name
// ("KV3\u034F1" shows as "KV31"). One list for the checks of serials, names and profile
// names, and one way to show such a character where it is already stored.
#pragma once

#include <QString>
#include <optional>

namespace kv3 {

// Control characters (C0, DEL, C1), Unicode's format characters (bidirectional controls,
// zero-width characters, the byte-order mark), the line and paragraph separators, every
// default-ignorable code point (combining grapheme joiner, variation selectors, Hangul
// fillers, Mongolian selectors, tags ...), and U+FFFD, which stands where bytes that were
// no UTF-8 were read: two different inputs would become one text.
bool isHiddenCharacter(char32_t u);
// The default-ignorable code points of Unicode (DerivedCoreProperties.txt).
bool isDefaultIgnorable(char32_t u);
// Of the hidden characters, those that show as nothing at all: format characters,
// default-ignorable code points, the line and paragraph separators. (A control
// character is the export formats' own affair: each writes it as it writes a line break.)
bool showsAsNothing(char32_t u);
// The first hidden character of text, or half of a character (a lone surrogate), or
// nothing.
std::optional<char32_t> firstHiddenCharacter(const QString& text);
// "U+034F"
QString codePointName(char32_t u);
// The text with each character that shows as nothing (and each half of a character)
// written as "<U+034F>", so that a stored name shows what it holds.
QString withHiddenShown(const QString& text);

} // namespace kv3

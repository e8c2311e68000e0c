// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodePages.h"

#include "CodePagePlatform.h"

namespace kv3 {

namespace {

// Code point by code point, because a converter gives nothing at all for what Unicode
// calls ignorable (soft hyphen, zero-width and direction marks, variation selectors,
// byte order mark) and holds a trailing lone high surrogate back as state; the code
// page puts its default character in place of each of them. It also makes a text's
// byte count the sum of its characters', which cutting the display text relies on.
QByteArray eachCodePoint(const QString& text, QByteArray (*encodeOne)(QStringView))
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = codePointWidth(text, i);
        const QByteArray one = encodeOne(QStringView(text).mid(i, width));
        bytes += one.isEmpty() ? QByteArray("?") : one;
        i += width;
    }
    return bytes;
}

} // namespace

qsizetype codePointWidth(const QString& text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

QByteArray codePage936(const QString& text)
{
    return eachCodePoint(text, codePointIn936);
}

QByteArray ansiCodePage(const QString& text)
{
    return eachCodePoint(text, codePointInAnsi);
}

} // namespace kv3

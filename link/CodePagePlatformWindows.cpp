// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodePagePlatform.h"

#include <windows.h>

namespace kv3 {

namespace {

QByteArray codePointIn(UINT codePage, DWORD flags, QStringView codePoint)
{
    const auto* wide = reinterpret_cast<const wchar_t*>(codePoint.utf16());
    const int length = static_cast<int>(codePoint.size());
    char buffer[8];
    // UTF-8 as the ANSI code page (a Windows option) takes neither flags nor a default
    // character, and has every code point but a lone surrogate, which it leaves out.
    if (codePage == CP_ACP && GetACP() == CP_UTF8) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, buffer, sizeof buffer, nullptr, nullptr);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }
    BOOL defaulted = FALSE;
    const int n = WideCharToMultiByte(codePage, flags, wide, length, buffer, sizeof buffer, "?", &defaulted);
    // A code point outside the basic plane gives one '?' per surrogate; one is what
    // the code page's default stands for.
    if (n <= 0 || defaulted)
        return QByteArray("?");
    return QByteArray(buffer, n);
}

} // namespace

// No best fit: a character the code page lacks becomes the default '?', as with Qt's
// converter on Linux, never a look-alike.
QByteArray codePointIn936(QStringView codePoint)
{
    return codePointIn(936, WC_NO_BEST_FIT_CHARS, codePoint);
}

// The system's own conversion to its code page, best fit included, as Windows
// programs write their text files.
QByteArray codePointInAnsi(QStringView codePoint)
{
    return codePointIn(CP_ACP, 0, codePoint);
}

} // namespace kv3

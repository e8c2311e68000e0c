#include "CodePage936.h"

#include <windows.h>

namespace kv3 {

QByteArray codePage936(QStringView codePoint)
{
    // No best fit: a character the code page lacks becomes the default '?', as with
    // Qt's converter, never a look-alike.
    constexpr UINT kCodePage = 936;
    constexpr DWORD kFlags = WC_NO_BEST_FIT_CHARS;
    const auto* wide = reinterpret_cast<const wchar_t*>(codePoint.utf16());
    const int length = static_cast<int>(codePoint.size());
    char buffer[8];
    BOOL defaulted = FALSE;
    const int n =
        WideCharToMultiByte(kCodePage, kFlags, wide, length, buffer, sizeof buffer, "?", &defaulted);
    // A code point outside the basic plane gives one '?' per surrogate; one is what
    // the code page's default stands for.
    if (n <= 0 || defaulted)
        return QByteArray("?");
    return QByteArray(buffer, n);
}

} // namespace kv3

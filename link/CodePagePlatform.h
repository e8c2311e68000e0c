// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of one code point in each code page: Qt's converters
// (CodePagePlatformPosix.cpp) or the Windows API (CodePagePlatformWindows.cpp). Empty
// when the converter gives nothing for it.
#pragma once

#include <QByteArray>
#include <QStringView>

namespace kv3 {

QByteArray codePointIn936(QStringView codePoint);
QByteArray codePointInAnsi(QStringView codePoint);

} // namespace kv3

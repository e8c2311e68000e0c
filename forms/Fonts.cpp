// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace kv3 {

namespace {
const QString kTahoma = QStringLiteral("Tahoma");
const char* const kFallbackFiles[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                      "/usr/share/wine/fonts/tahomabd.ttf"};
} // namespace

void installFonts()
{
    if (!QFontDatabase::hasFamily(kTahoma)) {
        for (const char* file : kFallbackFiles)
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    // Tahoma has no CJK glyphs; name the fallback instead of leaving it to whatever
    // fontconfig ranks first.
    QFont::insertSubstitution(kTahoma, QStringLiteral("WenQuanYi Micro Hei"));

    // Message boxes take the application font.
    QFont font = QGuiApplication::font();
    font.setFamily(kTahoma);
    QGuiApplication::setFont(font);
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodePagePlatform.h"

#include <QStringEncoder>

namespace kv3 {

QByteArray codePointIn936(QStringView codePoint)
{
    QStringEncoder gbk("windows-936");
    return gbk.encode(codePoint);
}

// Qt's system encoding, UTF-8 on these systems: no ANSI code page here.
QByteArray codePointInAnsi(QStringView codePoint)
{
    QStringEncoder system(QStringConverter::System);
    return system.encode(codePoint);
}

} // namespace kv3

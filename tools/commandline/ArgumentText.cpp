// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <QStringDecoder>

QString argumentText(const char* argument)
{
    // A leading byte-order mark is kept, not skipped, so that a serial that begins with
    // one is refused rather than silently read without it.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(argument));
}

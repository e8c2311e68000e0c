// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessCode.h"

#include <QSettings>

namespace kv3 {

QString accessCode()
{
    return QSettings().value(kAccessCodeKey, kDefaultAccessCode).toString();
}

bool firstLineIsAccessCode(const QString& logText, const QString& code)
{
    const qsizetype lineEnd = logText.indexOf(QLatin1Char('\n'));
    QStringView line = lineEnd < 0 ? QStringView(logText) : QStringView(logText).left(lineEnd);
    if (line.endsWith(u'\r'))
        line.chop(1);
    // Every code unit of the longer text is visited, so the time says nothing about
    // the position of the first difference.
    const qsizetype length = std::max(line.size(), code.size());
    unsigned difference = line.size() == code.size() ? 0u : 1u;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t a = i < line.size() ? line[i].unicode() : 0;
        const char16_t b = i < code.size() ? code[i].unicode() : 0;
        difference |= static_cast<unsigned>(a ^ b);
    }
    return difference == 0 && !code.isEmpty();
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "HiddenCharacters.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <utility>

namespace kv3 {

namespace {

// Unicode 15's Default_Ignorable_Code_Point ranges, first and last.
constexpr std::array<std::pair<char32_t, char32_t>, 17> kDefaultIgnorable{{
    {0x00AD, 0x00AD},
    {0x034F, 0x034F},
    {0x061C, 0x061C},
    {0x115F, 0x1160},
    {0x17B4, 0x17B5},
    {0x180B, 0x180F},
    {0x200B, 0x200F},
    {0x202A, 0x202E},
    {0x2060, 0x206F},
    {0x3164, 0x3164},
    {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8},
    {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
}};

} // namespace

bool isDefaultIgnorable(char32_t u)
{
    return std::any_of(kDefaultIgnorable.cbegin(), kDefaultIgnorable.cend(),
                       [u](const auto& range) { return u >= range.first && u <= range.second; });
}

bool showsAsNothing(char32_t u)
{
    if (isDefaultIgnorable(u))
        return true;
    const QChar::Category category = QChar::category(u);
    return category == QChar::Other_Format || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool isHiddenCharacter(char32_t u)
{
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0xFFFD || showsAsNothing(u);
}

std::optional<char32_t> firstHiddenCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char32_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            u = QChar::surrogateToUcs4(c, text[++i]);
        else if (c.isSurrogate())
            return u;
        if (isHiddenCharacter(u))
            return u;
    }
    return std::nullopt;
}

QString codePointName(char32_t u)
{
    return QStringLiteral("U+%1").arg(QString::number(u, 16).toUpper().rightJustified(4, u'0'));
}

QString withHiddenShown(const QString& text)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(),
                                    [](QChar c) { return c.isSurrogate() || c.unicode() >= 0xAD; });
    if (plain)
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t u = QChar::surrogateToUcs4(c, text[i + 1]);
            if (showsAsNothing(u))
                shown += u'<' + codePointName(u) + u'>';
            else
                shown += QStringView(text).mid(i, 2);
            ++i;
        } else if (c.isSurrogate() || showsAsNothing(c.unicode())) {
            shown += u'<' + codePointName(c.unicode()) + u'>';
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace kv3

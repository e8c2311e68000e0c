// SPDX-License-Identifier: GPL-3.0-or-later
// The board's texts: one table, simplified Chinese first and English second. The page
// gets the texts of the language the browser prefers (its Accept-Language header).
#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace board {

enum class Language
{
    Chinese,
    English
};

// The language an Accept-Language header asks for first among those the board has;
// Chinese where it asks for neither or the header is missing or malformed.
Language chooseLanguage(const QByteArray& acceptLanguage);
// "zh-CN" or "en", for the page's lang attribute.
QString languageTag(Language language);
// Every text of the pages in that language, by key.
QJsonObject boardTexts(Language language);

} // namespace board

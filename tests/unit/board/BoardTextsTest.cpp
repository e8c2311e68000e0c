// SPDX-License-Identifier: GPL-3.0-or-later
// The language of the board's pages, as a browser's Accept-Language header asks, and the
// texts the pages use, in both languages.
#include "board/BoardTexts.h"

#include "records/Record.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(BoardTextsTest, LanguageFollowsTheBrowsersWeights)
{
    using board::Language;
    const struct
    {
        const char* header;
        Language expected;
    } cases[] = {
        {"", Language::Chinese},
        {"zh-CN,zh;q=0.9", Language::Chinese},
        {"en-US,en;q=0.9", Language::English},
        {"EN-gb", Language::English},
        {"en;q=0.5, zh-TW;q=0.8", Language::Chinese},
        {"zh;q=0.3, en;q=0.7", Language::English},
        {"fr-FR,fr;q=0.9,en;q=0.8", Language::English}, // the first the board has
        {"de, fr", Language::Chinese},
        {"english, zhx", Language::Chinese},   // no such tags
        {"en;q=0, zh;q=0", Language::Chinese}, // q=0: not wanted
        {"en;q=abc", Language::Chinese},
        {";;,,q=", Language::Chinese},
    };
    for (const auto& c : cases)
        EXPECT_EQ(board::chooseLanguage(c.header), c.expected) << c.header;
}

// Every key a page's script reads (texts.key), its HTML fills in ({{key}}) or it looks up
// by a record's outcome or verdict has a text in both languages, with the same values
// ("%1") in each.
TEST(BoardTextsTest, EveryTextThePagesUseIsInBothLanguages)
{
    QSet<QString> used;
    const QRegularExpression scriptKey(QStringLiteral("\\btexts\\.(\\w+)"));
    const QRegularExpression pageKey(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
    QStringList files;
    for (QDirIterator it(QStringLiteral(":/board")); it.hasNext();) {
        const QString path = it.next();
        const bool script = path.endsWith(u".js");
        if (!script && !path.endsWith(u".html"))
            continue;
        files << path;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : (script ? scriptKey : pageKey).globalMatch(text))
            used.insert(match.captured(1));
    }
    ASSERT_GE(files.size(), 2) << "the pages are not built in";
    used.remove(QStringLiteral("lang")); // filled in by the server, not texts
    used.remove(QStringLiteral("mode"));
    for (const kv3::Outcome outcome : {kv3::Outcome::Pass, kv3::Outcome::Fail, kv3::Outcome::Aborted,
                                       kv3::Outcome::NotReady, kv3::Outcome::Error})
        used.insert(kv3::outcomeName(outcome));
    for (const kv3::LimitVerdict verdict :
         {kv3::LimitVerdict::Unchecked, kv3::LimitVerdict::Pass, kv3::LimitVerdict::Fail})
        used.insert(kv3::verdictName(verdict));

    const QJsonObject chinese = board::boardTexts(board::Language::Chinese);
    const QJsonObject english = board::boardTexts(board::Language::English);
    const QRegularExpression value(QStringLiteral("%\\d"));
    for (const QString& key : used) {
        const QString zh = chinese.value(key).toString(), en = english.value(key).toString();
        EXPECT_FALSE(zh.isEmpty()) << "no Chinese text " << key.toStdString();
        EXPECT_FALSE(en.isEmpty()) << "no English text " << key.toStdString();
        EXPECT_EQ(zh.contains(value), en.contains(value)) << key.toStdString();
    }
}

} // namespace

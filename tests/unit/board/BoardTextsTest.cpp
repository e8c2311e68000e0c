// SPDX-License-Identifier: GPL-3.0-or-later
// The language of the board's pages, as a browser's Accept-Language header asks.
#include "board/BoardTexts.h"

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

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The log file's text in the system's ANSI code page: on Windows the code page of the
// system's locale, one '?' for each character it lacks, whatever its width in UTF-16;
// UTF-8 elsewhere.
#include "link/CodePages.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {

struct Row
{
    const char* name;
    QString text;
    QByteArray bytes;
};

void expectRows(const std::initializer_list<Row>& rows)
{
    for (const Row& row : rows)
        EXPECT_EQ(kv3::ansiCodePage(row.text).toHex(' '), row.bytes.toHex(' ')) << row.name;
}

const QString kEmoji = QString::fromUcs4(U"\U0001F600");

} // namespace

TEST(AnsiCodePage, EachCharacterTheCodePageLacksIsOneQuestionMark)
{
    const QString loneHigh(QChar(0xD800));
#ifdef _WIN32
    // Wine's code page follows the Unix locale: 1252 under C, 936 under a Chinese one.
    const UINT acp = GetACP();
    if (acp != 1252 && acp != 936)
        GTEST_SKIP() << "no rows for code page " << acp;
    expectRows({
        {"ascii with CR LF", QStringLiteral("RFID: 302718\r\nok"), "RFID: 302718\r\nok"},
        {"chinese", QStringLiteral("自动测试"),
         acp == 936 ? QByteArray::fromHex("d7d4b6afb2e2cad4") : "????"},
        {"outside the basic plane", QStringLiteral("A") + kEmoji + QStringLiteral("B"), "A?B"},
        {"lone surrogate at the end", QStringLiteral("A") + loneHigh, "A?"},
        // The system's best fit, as other Windows programs write text files.
        {"best fit", QStringLiteral("ā"), acp == 936 ? QByteArray::fromHex("a8a1") : "a"},
    });
#else
    expectRows({
        {"ascii with CR LF", QStringLiteral("RFID: 302718\r\nok"), "RFID: 302718\r\nok"},
        {"chinese", QStringLiteral("自动测试"), QByteArray("自动测试")},
        {"outside the basic plane", QStringLiteral("A") + kEmoji + QStringLiteral("B"),
         "A\xF0\x9F\x98\x80"
         "B"},
        {"lone surrogate at the end", QStringLiteral("A") + loneHigh, "A?"},
    });
#endif
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the records with their fall-backs, and the serials and operators a
// record takes.
#include "records/RecordSettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv3;

TEST(RecordSettings, EachSettingOrItsFallBack)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("kv3-bench.conf")), QSettings::IniFormat);
    qputenv("USER", "login-name");     // POSIX
    qputenv("USERNAME", "login-name"); // Windows
    RecordSettings fallBack = recordSettings(settings);
    EXPECT_EQ(fallBack.station, QSysInfo::machineHostName());
    EXPECT_EQ(fallBack.operatorName, QStringLiteral("login-name"));
    EXPECT_EQ(fallBack.databasePath, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                         QStringLiteral("/records.sqlite"));
    EXPECT_TRUE(fallBack.serialPattern.isEmpty());
    // A service or container may name the user nowhere in its environment.
    qunsetenv("USER");
    qunsetenv("LOGNAME");
    EXPECT_FALSE(recordSettings(settings).operatorName.isEmpty()) << "the account's own name";

    settings.setValue(kStationKey, QStringLiteral("线体 3 工位 2"));
    settings.setValue(kOperatorKey, QStringLiteral("王工"));
    settings.setValue(kDatabaseKey, QStringLiteral("/srv/records/line3.sqlite"));
    settings.setValue(kSerialPatternKey, QStringLiteral("KV3-\\d{6}"));
    const RecordSettings set = recordSettings(settings);
    EXPECT_EQ(set.station, QStringLiteral("线体 3 工位 2"));
    EXPECT_EQ(set.operatorName, QStringLiteral("王工"));
    EXPECT_EQ(set.databasePath, QStringLiteral("/srv/records/line3.sqlite"));
    EXPECT_EQ(set.serialPattern, QStringLiteral("KV3-\\d{6}"));

    // Seconds, a fraction taken; anything else is the default, never a busy loop.
    EXPECT_EQ(fallBack.heartbeatInterval, std::chrono::seconds(30));
    const std::pair<const char*, std::chrono::milliseconds> intervals[] = {
        {"0.25", std::chrono::milliseconds(250)}, {"45", std::chrono::seconds(45)},
        {"0", std::chrono::seconds(30)},          {"-5", std::chrono::seconds(30)},
        {"0.001", std::chrono::seconds(30)},      {"soon", std::chrono::seconds(30)},
        {"nan", std::chrono::seconds(30)},        {"1e9", std::chrono::seconds(30)},
    };
    for (const auto& [text, interval] : intervals) {
        settings.setValue(kHeartbeatIntervalKey, QLatin1StringView(text));
        EXPECT_EQ(recordSettings(settings).heartbeatInterval, interval) << text;
    }
}

TEST(RecordInput, SerialsAndOperatorsNoScannerTypesAreRefusedWithAMessage)
{
    struct Case
    {
        QString serial;
        const char* message; // empty: accepted
    };
    const Case cases[] = {
        {QStringLiteral("'); DROP TABLE runs;--"), ""},
        {QStringLiteral("序列号🙂<&>\",;"), ""},
        {QString(256, u'x'), ""},
        {QString(10000, u'x'), "longer than 256 characters"},
        {QStringLiteral("SN\n2"), "control character (U+000A)"},
        {QStringLiteral("SN\x1b[31m"), "control character (U+001B)"},
        {QStringLiteral("SN\u0085"), "control character (U+0085)"},
        {QString(QChar(0xd83d)), "half of a character"},
        {QString(), "is empty"},
        {QStringLiteral("  KV3-000007  "), "begins or ends with a blank"},
        {QStringLiteral("KV3-000007\t"), "control character (U+0009)"},
        {QStringLiteral("KV3-\u202E321"), "invisible formatting character (U+202E)"},
        {QStringLiteral("KV3\u2028-1"), "invisible formatting character (U+2028)"},
        {QStringLiteral("KV3\u2029-1"), "invisible formatting character (U+2029)"},
        {QStringLiteral("\uFEFFKV3-1"), "invisible formatting character (U+FEFF)"},
        {QStringLiteral("KV3\u200B-1"), "invisible formatting character (U+200B)"},
        {QStringLiteral("KV3\u2066-1"), "invisible formatting character (U+2066)"},
        {QStringLiteral("KV3-000007 "), "begins or ends with a blank"},
        {QStringLiteral("KV3\x7f-1"), "control character (U+007F)"},
        // Default-ignorable code points that are no format characters: each shows as
        // nothing, so "KV3\u034F1" would look like "KV31".
        {QStringLiteral("KV3\u034F1"), "invisible formatting character (U+034F)"},
        {QStringLiteral("KV3\uFE0F1"), "invisible formatting character (U+FE0F)"},
        {QStringLiteral("KV3\u180B1"), "invisible formatting character (U+180B)"},
        {QStringLiteral("KV3\U000E01001"), "invisible formatting character (U+E0100)"},
        {QStringLiteral("KV3\u17B41"), "invisible formatting character (U+17B4)"},
        {QStringLiteral("KV3\u115F1"), "invisible formatting character (U+115F)"},
        {QStringLiteral("KV3\u31641"), "invisible formatting character (U+3164)"},
        {QStringLiteral("KV3\uFFFD1"), "U+FFFD, which stands for bytes that are not UTF-8 text"},
        {QStringLiteral("KV3\u00E91"), ""},
        {QStringLiteral("KV3 000 7"), ""},
        // The limit counts characters: 256 emoji are two UTF-16 units each.
        {QStringLiteral("🙂").repeated(256), ""},
        {QStringLiteral("🙂").repeated(257), "longer than 256 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial.left(40).toStdString());
        const QString problem = serialProblem(c.serial, {});
        EXPECT_TRUE(QString::fromUtf8(c.message).isEmpty() ? problem.isEmpty() : problem.contains(c.message))
            << problem.toStdString();
        EXPECT_EQ(operatorProblem(c.serial).isEmpty(), problem.isEmpty());
        EXPECT_EQ(stationProblem(c.serial).isEmpty(), problem.isEmpty());
    }
    // The pattern is matched whole, and a broken pattern says so.
    EXPECT_TRUE(serialProblem(QStringLiteral("KV3-000123"), QStringLiteral("KV3-\\d{6}")).isEmpty());
    for (const char* unmatched : {"xKV3-000123", "KV3-000123x", "KV3-0001234"})
        EXPECT_TRUE(serialProblem(QString::fromUtf8(unmatched), QStringLiteral("KV3-\\d{6}"))
                        .contains("does not match"))
            << unmatched;
    EXPECT_TRUE(
        serialProblem(QStringLiteral("KV3"), QStringLiteral("KV3-(")).contains("no regular expression"));
}

// Whether a run may go without a serial, as the settings say: the bench (no pattern, no
// setting) tests without one; a pattern asks for one unless the setting says otherwise.
TEST(RecordInput, ARunsSerialIsRequiredWhereTheSettingsSay)
{
    struct Case
    {
        const char* pattern;
        const char* required; // the setting's text; null: not set
        const char* serial;
        bool refused;
    };
    const Case cases[] = {
        {"", nullptr, "", false},
        {"", nullptr, "any-unit", false},
        {"", "true", "", true},
        {"", "true", "any-unit", false},
        {"KV3-\\d{6}", nullptr, "", true},
        {"KV3-\\d{6}", nullptr, "KV3-000001", false},
        {"KV3-\\d{6}", "false", "", false},
        {"KV3-\\d{6}", "false", "KV3-1", true},
        {"", "false", " padded", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + (c.required ? c.required : "unset") + " / " + c.serial);
        QTemporaryDir dir;
        QSettings file(dir.filePath(QStringLiteral("kv3-bench.conf")), QSettings::IniFormat);
        file.setValue(kSerialPatternKey, QString::fromUtf8(c.pattern));
        if (c.required)
            file.setValue(kSerialRequiredKey, QString::fromUtf8(c.required));
        const QString problem = runSerialProblem(QString::fromUtf8(c.serial), recordSettings(file));
        EXPECT_EQ(!problem.isEmpty(), c.refused) << problem.toStdString();
    }
    EXPECT_EQ(runSerialProblem({}, RecordSettings{}), QString()) << "no settings at all: the bench's case";
}

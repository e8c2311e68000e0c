// SPDX-License-Identifier: GPL-3.0-or-later
// The access code that reveals the report log: the first line alone, from the settings.
#include "forms/AccessCode.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(AccessCode, OnlyTheExactFirstLineMatches)
{
    struct Row
    {
        QString log;
        bool matches;
    };
    const std::vector<Row> rows = {
        {QString(), false},
        {QStringLiteral("302718"), true},
        {QStringLiteral("302718\nmore"), true},
        {QStringLiteral("302718\r\nmore"), true},
        {QStringLiteral("302718 "), false},
        {QStringLiteral(" 302718"), false},
        {QStringLiteral("30271"), false},
        {QStringLiteral("3027189"), false},
        {QStringLiteral("line\n302718"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.log.toStdString());
        EXPECT_EQ(kv3::firstLineIsAccessCode(row.log, QStringLiteral("302718")), row.matches);
    }
    EXPECT_FALSE(kv3::firstLineIsAccessCode(QString(), QString())); // an empty setting never opens it
}

TEST(AccessCode, ComesFromTheSettingsWithTheBuiltInDefault)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-test"));
    EXPECT_EQ(kv3::accessCode(), QStringLiteral("302718"));
    QSettings().setValue(kv3::kAccessCodeKey, QStringLiteral("111222"));
    EXPECT_EQ(kv3::accessCode(), QStringLiteral("111222"));
    QSettings().remove(kv3::kAccessCodeKey);
}

} // namespace

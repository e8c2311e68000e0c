#include "forms/AccessCode.h"
#include "procedures/AutoLogFile.h"
#include "link/Kv3Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AutoLogFile, SavesLinesWithCrLfBetweenThemAndNoBom)
{
    QTemporaryDir dir;
    kv3::saveAutoLog(dir.path(), {QStringLiteral(" RFID卡号: XXXXXXXXXX "), QStringLiteral("302718")});
    const QByteArray bytes = readAll(dir.filePath(kv3::kAutoLogFileName));
    EXPECT_EQ(bytes, QByteArray(" RFID\xE5\x8D\xA1\xE5\x8F\xB7: XXXXXXXXXX \r\n302718")); // UTF-8 locale
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    // Saved again: replaced whole, and no temporary file is left beside it.
    kv3::saveAutoLog(dir.path(), {QStringLiteral("a")});
    EXPECT_EQ(readAll(dir.filePath(kv3::kAutoLogFileName)), QByteArray("a"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AutoLogFile, AFolderThatCannotBeWrittenKeepsTheOldFileAndNamesThePath)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    kv3::saveAutoLog(dir.path(), {QStringLiteral("old")});
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    try {
        kv3::saveAutoLog(dir.path(), {QStringLiteral("new")});
        ADD_FAILURE() << "saved into a read-only folder";
    } catch (const kv3::Kv3Error& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Cannot create file \"%1\". ").arg(dir.filePath(kv3::kAutoLogFileName))))
            << e.message().toStdString();
        EXPECT_GT(e.message().size(), dir.filePath(kv3::kAutoLogFileName).size() + 22); // with a reason
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(readAll(dir.filePath(kv3::kAutoLogFileName)), QByteArray("old"));
}

TEST(AutoLogFile, FailuresLeaveNoTemporaryFileBehind)
{
    QTemporaryDir dir;
    EXPECT_THROW(kv3::saveAutoLog(dir.filePath(QStringLiteral("gone")), {QStringLiteral("x")}), kv3::Kv3Error);

    // Something that cannot be replaced stands where the log goes: the written
    // temporary file is removed again and what stood there is untouched.
    ASSERT_TRUE(QDir(dir.path()).mkpath(kv3::kAutoLogFileName + QStringLiteral("/keep")));
    EXPECT_THROW(kv3::saveAutoLog(dir.path(), {QStringLiteral("x")}), kv3::Kv3Error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{kv3::kAutoLogFileName});
    EXPECT_TRUE(QDir(dir.filePath(kv3::kAutoLogFileName + QStringLiteral("/keep"))).exists());
}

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

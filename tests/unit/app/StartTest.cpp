// SPDX-License-Identifier: GPL-3.0-or-later
// How the window starts: its command line, the user's folder that the Start-menu entry
// runs it in, and the settings beside the program when the system's are empty.
#include "app/StartOptions.h"
#include "app/UserFolder.h"
#include "base/Kv3Error.h"
#include "base/ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(StartOptions, TakesItsOwnOptionsAnywhereAndLeavesTheRestToQt)
{
    const struct
    {
        QStringList arguments;
        bool version, help, demo, inDocuments;
    } cases[] = {
        {{"kv3-bench"}, false, false, false, false},
        {{"kv3-bench", "--version"}, true, false, false, false},
        {{"kv3-bench", "-h"}, false, true, false, false},
        {{"kv3-bench", "--help"}, false, true, false, false},
        {{"kv3-bench", "-platform", "offscreen", "--demo", "--in-documents"}, false, false, true, true},
        // The program's own name is no option, and a look-alike is Qt's business.
        {{"--demo", "--demo=1", "-demo"}, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const kv3::StartOptions options = kv3::parseStartOptions(c.arguments);
        EXPECT_EQ(options.version, c.version);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.demo, c.demo);
        EXPECT_EQ(options.inDocuments, c.inDocuments);
    }
}

class UserFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(documents.isValid() && samples.isValid());
        writeFile(samples.filePath("test.bmp"), "BM sample");
        QDir(samples.path()).mkdir("not-a-picture-folder");
    }
    void TearDown() override { QDir::setCurrent(before); }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const QString before = QDir::currentPath();
    QTemporaryDir documents, samples;
};

TEST_F(UserFolderTest, FirstStartMakesTheFolderWithTheSamplePicturesAndRunsThere)
{
    const QString folder = kv3::enterUserFolder(documents.path(), samples.path());
    EXPECT_EQ(folder, QDir(documents.path()).filePath("KV3 Bench"));
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_EQ(QDir("Image").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"test.bmp"});
}

TEST_F(UserFolderTest, LaterStartsKeepWhatTheUserChangedInTheFolder)
{
    kv3::enterUserFolder(documents.path(), samples.path());
    QFile::remove("Image/test.bmp");
    writeFile("Image/mine.bmp", "BM mine");
    writeFile("自动测试.txt", "the last run");
    QDir::setCurrent(before);

    kv3::enterUserFolder(documents.path(), samples.path());
    EXPECT_EQ(QDir("Image").entryList(QDir::Files), QStringList{"mine.bmp"});
    EXPECT_TRUE(QFile::exists("自动测试.txt"));
}

TEST_F(UserFolderTest, AFolderThatCannotBeMadeIsTheToolsErrorAndTheCurrentFolderStays)
{
    // A file where the folder should be.
    writeFile(QDir(documents.path()).filePath("KV3 Bench"), "");
    try {
        kv3::enterUserFolder(documents.path(), samples.path());
        FAIL() << "no error";
    } catch (const kv3::Kv3Error& error) {
        EXPECT_TRUE(error.message().startsWith("Cannot create folder \"")) << error.message().toStdString();
    }
    EXPECT_EQ(QDir::currentPath(), before);

    // The window's error box says it in the window's language.
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/i18n/kv3_zh_CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    const auto removed = qScopeGuard([&] { QCoreApplication::removeTranslator(&chinese); });
    try {
        kv3::enterUserFolder(documents.path(), samples.path());
        FAIL() << "no error";
    } catch (const kv3::Kv3Error& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("无法创建文件夹 \"%1\"")
                      .arg(QDir::toNativeSeparators(QDir(documents.path()).filePath("KV3 Bench/Image"))));
    }
}

// The system's settings (here the INI files of a temporary user and system folder) and
// a program folder, restored after each case.
class ProgramSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName("kv3-bench");
        QCoreApplication::setApplicationName("kv3-bench");
        // Both formats: the system's own (on Linux a .conf file) and the INI format that
        // the fallback switches to. Nothing of the machine's own settings is read or
        // written.
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, user.path());
            QSettings::setPath(format, QSettings::SystemScope, system.path());
        }
    }
    void TearDown() override { QSettings::setDefaultFormat(QSettings::NativeFormat); }

    void writeBesideProgram(const QByteArray& text) const
    {
        QFile file(QDir(program.path()).filePath("kv3-bench.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir user, system, program;
};

TEST_F(ProgramSettingsTest, EmptySystemSettingsGiveWayToTheFileBesideTheProgram)
{
    writeBesideProgram("[records]\nstation=bench-7\n");
    EXPECT_TRUE(kv3::useSettingsBesideProgram(program.path()));
    EXPECT_EQ(QSettings().value("records/station").toString(), "bench-7");
}

TEST_F(ProgramSettingsTest, TheSystemsOwnSettingsWinAndNoFileChangesNothing)
{
    EXPECT_FALSE(kv3::useSettingsBesideProgram(program.path()));
    writeBesideProgram("[records]\nstation=bench-7\n");
    QSettings().setValue("records/operator", "王工");
    QSettings().sync();
    ASSERT_TRUE(QFile::exists(QDir(user.path()).filePath("kv3-bench/kv3-bench.conf")));
    EXPECT_FALSE(kv3::useSettingsBesideProgram(program.path()));
    EXPECT_EQ(QSettings().value("records/station").toString(), "");
    EXPECT_EQ(QSettings().value("records/operator").toString(), "王工");
}

} // namespace

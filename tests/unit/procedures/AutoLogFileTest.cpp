// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic test's log file: how it is saved whole and as it grows, and what a
// folder, a file or a file-size limit refuses.
#include "procedures/AutoLogFile.h"

#include "base/Kv3Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct HelperRun
{
    bool finished = false; // false: killed, by a signal or the guard
    int exitCode = -1;
    QString out;
};

// saveAutoLog in a child process that runs as nobody when the tests run as root.
HelperRun saveInChild(const QString& dir, const QStringList& lines, qlonglong fileSizeLimit)
{
    QStringList arguments;
    if (::geteuid() == 0)
        arguments << QStringLiteral("--unprivileged");
    if (fileSizeLimit >= 0)
        arguments << QStringLiteral("--file-size-limit") << QString::number(fileSizeLimit);
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QStringLiteral(KV3_SAVE_AUTO_LOG_AS), arguments + QStringList{dir} + lines);
    const bool ended = helper.waitForFinished(30000);
    return {ended && helper.exitStatus() == QProcess::NormalExit, helper.exitCode(),
            QString::fromUtf8(helper.readAllStandardOutput())};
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

namespace {

// What the folder, the old log and a file-size limit allow, saved by the helper as an
// unprivileged user (as root too), and what must then be on disk.
struct SaveCase
{
    const char* name;
    mode_t folderMode;
    std::optional<mode_t> logMode; // the old log "old", or none
    qlonglong fileSizeLimit;       // bytes; -1 for none
    int error;                     // 0: saved
    std::optional<QByteArray> logAfter;
    bool checkLog = true;
};

void expectSave(const SaveCase& c)
{
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString log = dir.filePath(kv3::kAutoLogFileName);
    if (c.logMode) {
        writeFile(log, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), *c.logMode), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.folderMode), 0);

    const HelperRun run =
        saveInChild(dir.path(), {QStringLiteral("new line one"), QStringLiteral("two")}, c.fileSizeLimit);

    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    ASSERT_TRUE(run.finished) << "the save ended the process";
    if (c.error == 0) {
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out.toStdString(),
                  QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(log), QString::fromLocal8Bit(std::strerror(c.error)))
                      .toStdString());
    }
    if (c.checkLog) {
        EXPECT_EQ(QFile::exists(log) ? std::optional(readAll(log)) : std::nullopt, c.logAfter);
    }
    // Nothing but the log, if any: no temporary file left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              c.logMode || c.logAfter ? QStringList{kv3::kAutoLogFileName} : QStringList());
}

} // namespace

TEST(AutoLogFile, AFolderThatCannotBeWrittenKeepsTheOldFileAndNamesThePath)
{
    expectSave({"read-only log", 0555, 0444, -1, EACCES, "old"});
    expectSave({"no log", 0555, std::nullopt, -1, EACCES, std::nullopt});
}

TEST(AutoLogFile, AReadOnlyFolderWithAWritableLogIsWrittenInPlace)
{
    expectSave({"writable log", 0555, 0666, -1, 0, "new line one\r\ntwo"});
}

// A write past the limit is an error that names the file, not the end of the program.
TEST(AutoLogFile, AFileSizeLimitIsAnErrorThatNamesTheFile)
{
    expectSave({"replacing", 0777, 0666, 8, EFBIG, "old"});
    // In place, the old text is gone whatever happens.
    expectSave({"in place", 0555, 0666, 8, EFBIG, std::nullopt, false});
}

TEST(AutoLogFile, AReplacedLogKeepsItsModeAndOwnerAndALinkIsWrittenThrough)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(kv3::kAutoLogFileName);
    writeFile(log, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0640), 0);
    const passwd* nobody = ::getpwnam("nobody");
    const bool asRoot = ::geteuid() == 0 && nobody;
    if (asRoot) { // only root can give a file away; an operator's file saved by root stays theirs
        ASSERT_EQ(::chown(QFile::encodeName(log).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }

    kv3::saveAutoLog(dir.path(), {QStringLiteral("new")});

    EXPECT_EQ(readAll(log), QByteArray("new"));
    struct stat after = {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (asRoot) {
        EXPECT_EQ(after.st_uid, nobody->pw_uid);
        EXPECT_EQ(after.st_gid, nobody->pw_gid);
    }

    // The log a link to a file elsewhere: the file gets the text, the link stays.
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("elsewhere")));
    writeFile(dir.filePath(QStringLiteral("elsewhere/log.txt")), "old");
    ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere/log.txt"), log));

    kv3::saveAutoLog(dir.path(), {QStringLiteral("through")});

    EXPECT_EQ(QFileInfo(log).symLinkTarget(), dir.filePath(QStringLiteral("elsewhere/log.txt")));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("elsewhere/log.txt"))), QByteArray("through"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("elsewhere")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("log.txt")});
}

TEST(AutoLogFile, FailuresLeaveNoTemporaryFileBehind)
{
    QTemporaryDir dir;
    EXPECT_THROW(kv3::saveAutoLog(dir.filePath(QStringLiteral("gone")), {QStringLiteral("x")}),
                 kv3::Kv3Error);

    // Something that cannot be replaced stands where the log goes: the written
    // temporary file is removed again and what stood there is untouched.
    ASSERT_TRUE(QDir(dir.path()).mkpath(kv3::kAutoLogFileName + QStringLiteral("/keep")));
    EXPECT_THROW(kv3::saveAutoLog(dir.path(), {QStringLiteral("x")}), kv3::Kv3Error);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{kv3::kAutoLogFileName});
    EXPECT_TRUE(QDir(dir.filePath(kv3::kAutoLogFileName + QStringLiteral("/keep"))).exists());
}

ino_t inodeOf(const QString& path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// A growing log is saved by appending its new lines (the same file stays in place),
// yet every save leaves the bytes a whole save would; anything but growth is saved whole.
TEST(AutoLogFile, SavesOfAGrowingLogAppendAndLeaveTheBytesOfAWholeSave)
{
    QTemporaryDir dir;
    QTemporaryDir reference;
    const QString log = dir.filePath(kv3::kAutoLogFileName);
    kv3::AutoLogFile file(dir.path());
    QStringList lines;
    const auto saveBoth = [&] {
        file.save(lines);
        kv3::saveAutoLog(reference.path(), lines);
        EXPECT_EQ(readAll(log), readAll(reference.filePath(kv3::kAutoLogFileName)));
    };
    ino_t first = 0;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        lines << QStringLiteral(" 16 Dec 2026 12:00:00: RFID读取>> ")
              << QStringLiteral(" RFID卡号: 9A,12,34,56,") << QStringLiteral("-1710082986 ")
              << QStringLiteral(" 磁轨1: €😀 ");
        saveBoth();
        if (run == 0)
            first = inodeOf(log);
        EXPECT_EQ(inodeOf(log), first) << "rewritten, not appended";
    }

    const struct
    {
        const char* name;
        std::function<void()> change;
    } whole[] = {
        {"an earlier line edited", [&] { lines[1] = QStringLiteral("edited by the operator"); }},
        {"the file changed by another program",
         [&] {
             writeFile(log, "another program's text");
             lines << QStringLiteral("next");
         }},
        {"the file removed",
         [&] {
             QFile::remove(log);
             lines << QStringLiteral("after");
         }},
    };
    for (const auto& c : whole) {
        SCOPED_TRACE(c.name);
        c.change();
        saveBoth();
    }
}

// An append that fails (here at the file-size limit) cuts the file back to the last save.
TEST(AutoLogFile, AFailedAppendLeavesTheLastSave)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(kv3::kAutoLogFileName);
    kv3::AutoLogFile file(dir.path());
    QStringList lines{QStringLiteral("first run")};
    file.save(lines);
    const QByteArray saved = readAll(log);

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = static_cast<rlim_t>(saved.size() + 4);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    lines << QStringLiteral("a second run, longer than the limit allows");
    try {
        file.save(lines);
        ADD_FAILURE() << "no error";
    } catch (const kv3::Kv3Error& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Cannot create file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(log), QString::fromLocal8Bit(std::strerror(EFBIG))));
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(readAll(log), saved);

    file.save(lines); // and the next save, within the limit again, is whole
    EXPECT_EQ(readAll(log), QByteArray("first run\r\na second run, longer than the limit allows"));
}

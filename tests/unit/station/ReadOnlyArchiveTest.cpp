// SPDX-License-Identifier: GPL-3.0-or-later
// Records read where nothing can be written, as an archive or a copy on a read-only
// mount is: the mount is a bind mount made read-only in a user and mount namespace of
// the tool's own (unshare), so that it works as a normal user and mounts nothing on
// the machine. A file is read whole or refused with the reason, never read as fewer
// runs, and a file of an earlier version is read without being brought up to date.
#include "StationProcessFixture.h"
#include "records/RecordStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTimeZone>

namespace {

class ReadOnlyArchive : public StationProcess
{
protected:
    void SetUp() override
    {
        StationProcess::SetUp();
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {"-rm", "sh", "-c", kReadOnlyMount, "sh", workDir.path(), "true"});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            GTEST_SKIP() << "no read-only mount of our own (unshare -rm, mount --bind): "
                         << probe.readAllStandardError().toStdString();
    }

    // kv3-test with its arguments, the folder made a read-only mount first.
    Finished onReadOnlyMount(const QString& folder, const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("unshare"), QStringList{"-rm", "sh", "-c", kReadOnlyMount, "sh", folder,
                                                          QStringLiteral(KV3_TEST_TOOL)} +
                                                  arguments);
        EXPECT_TRUE(tool.waitForFinished(60000));
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    static kv3::TestRun unitRun(const QString& serial, int minute)
    {
        kv3::TestRun run;
        run.id = QUuid::createUuid();
        run.serial = serial;
        run.operatorName = QStringLiteral("王工");
        run.station = QStringLiteral("line-1");
        run.version = QStringLiteral("0.1");
        run.test = QStringLiteral("ibutton");
        run.profile = QStringLiteral("line-a");
        run.start = QDateTime(QDate(2026, 12, 15), QTime(9, minute), QTimeZone(8 * 3600));
        run.durationMs = 1000;
        run.outcome = kv3::Outcome::Pass;
        kv3::TestStep step{QStringLiteral("ibutton"), run.start, 1000, kv3::Outcome::Pass, {}, {}};
        step.measurements.append({QStringLiteral("key"),
                                  QStringLiteral("0123"),
                                  std::nullopt,
                                  {},
                                  QStringLiteral("begins with 01"),
                                  kv3::LimitVerdict::Pass});
        run.steps.append(step);
        return run;
    }

    // "$1" bind-mounted on itself and made read-only; then the rest, run.
    static constexpr const char* kReadOnlyMount =
        R"(mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || exit 99; shift; exec "$@")";
};

// A copy made while a station was recording: the file, and its write-ahead log holding
// four of the five runs, without the log's index (-shm), which a read-only mount cannot
// be given. Read as it stands the file holds one run: it is refused with the reason by
// history and export alike.
TEST_F(ReadOnlyArchive, ACopyWithItsLogButNotItsIndexIsRefusedNotReadAsFewerRuns)
{
    const QString live = workDir.filePath(QStringLiteral("live/records.sqlite"));
    const QString copy = workDir.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(copy));
    {
        auto first = kv3::RecordStore::open(live);
        ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
        ASSERT_FALSE(first.value()->writeRuns({unitRun(QStringLiteral("KV3-000001"), 0)}));
    } // closed: the first run is in the file itself
    auto store = kv3::RecordStore::open(live);
    ASSERT_TRUE(store.ok());
    for (int minute = 1; minute <= 4; ++minute)
        ASSERT_FALSE(store.value()->writeRuns({unitRun(QStringLiteral("KV3-000001"), minute)}));
    for (const char* part : {"", "-wal"})
        ASSERT_TRUE(QFile::copy(live + QString::fromLatin1(part),
                                copy + QStringLiteral("/records.sqlite") + QString::fromLatin1(part)));
    store.value().reset();
    const QString copied = copy + QStringLiteral("/records.sqlite");
    ASSERT_GT(QFileInfo(copied + QStringLiteral("-wal")).size(), 0);
    ASSERT_FALSE(QFileInfo::exists(copied + QStringLiteral("-shm")));

    for (const QStringList& command : {QStringList{"history", "KV3-000001", "--db", copied},
                                       QStringList{"export", "--format", "jsonl", "--db", copied}}) {
        SCOPED_TRACE(command.front().toStdString());
        const Finished read = onReadOnlyMount(copy, command);
        EXPECT_EQ(read.exitCode, 2) << read.out.toStdString() << read.err.toStdString();
        EXPECT_TRUE(
            read.err.contains(QStringLiteral("Cannot read \"%1\": its write-ahead log (%1-wal) is beside "
                                             "it without its index (%1-shm)")
                                  .arg(copied)))
            << read.err.toStdString();
        EXPECT_EQ(read.out, QString()) << "no run at all rather than some";
    }
    // Where it can be written, the same copy holds all five.
    startTool({"history", "KV3-000001", "--db", copied});
    const Finished writable = finish();
    EXPECT_EQ(writable.exitCode, 0) << writable.err.toStdString();
    EXPECT_EQ(writable.out.count(u'\n'), 5) << writable.out.toStdString();
}

// An archive of the version before test profiles, on a read-only mount: history and
// export read its runs, their readings unchecked and without a profile.
TEST_F(ReadOnlyArchive, AnArchiveOfAnEarlierVersionIsReadWhereItCannotBeWritten)
{
    const QString folder = workDir.filePath(QStringLiteral("archive"));
    const QString path = folder + QStringLiteral("/records.sqlite");
    {
        auto store = kv3::RecordStore::open(path);
        ASSERT_TRUE(store.ok()) << store.error().message.toStdString();
        ASSERT_FALSE(store.value()->writeRuns(
            {unitRun(QStringLiteral("KV3-000002"), 0), unitRun(QStringLiteral("KV3-000002"), 1)}));
        QSqlQuery downgrade = store.value()->connection().query();
        for (const char* sql :
             {"ALTER TABLE runs DROP COLUMN profile", "ALTER TABLE measurements DROP COLUMN verdict",
              "ALTER TABLE measurements DROP COLUMN limit_value", "UPDATE schema_version SET version = 2"})
            ASSERT_TRUE(downgrade.exec(QString::fromLatin1(sql))) << sql;
    }
    const Finished history = onReadOnlyMount(folder, {"history", "KV3-000002", "--db", path});
    EXPECT_EQ(history.exitCode, 0) << history.err.toStdString();
    EXPECT_EQ(history.out.count(u'\n'), 2) << history.out.toStdString();

    const Finished exported = onReadOnlyMount(folder, {"export", "--format", "jsonl", "--db", path});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QStringList lines = exported.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
        const QJsonObject run = QJsonDocument::fromJson(line.toUtf8()).object();
        EXPECT_TRUE(run["profile"].isNull()) << line.toStdString();
        const QJsonObject step = run["steps"].toArray().at(0).toObject();
        EXPECT_EQ(step["measurements"].toObject()["key"].toString(), QStringLiteral("0123"));
        EXPECT_EQ(step["limits"].toObject(), QJsonObject()) << "no limit was checked" << line.toStdString();
    }
}

// A runner recording onto a read-only mount: the results are printed, and the record
// not kept is said to be a write that failed, for a file already there and a new one.
TEST_F(ReadOnlyArchive, ARunnerRecordingOnAReadOnlyMountSaysItCannotWrite)
{
    const QString folder = workDir.filePath(QStringLiteral("station"));
    const QString path = folder + QStringLiteral("/records.sqlite");
    {
        auto store = kv3::RecordStore::open(path);
        ASSERT_TRUE(store.ok()) << store.error().message.toStdString();
        ASSERT_FALSE(store.value()->writeRuns({unitRun(QStringLiteral("KV3-000003"), 0)}));
    }
    for (const QString& database : {path, folder + QStringLiteral("/new.sqlite")}) {
        SCOPED_TRACE(database.toStdString());
        const Finished run = onReadOnlyMount(folder, {"--time-scale", "0.05", "--demo", "--serial",
                                                      "KV3-000003", "--db", database, "ibutton"});
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("1 passed"))) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("its folder cannot be written")))
            << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("Cannot read"))) << run.err.toStdString();
    }
    const Finished existing = onReadOnlyMount(
        folder, {"--time-scale", "0.05", "--demo", "--serial", "KV3-000003", "--db", path, "ibutton"});
    EXPECT_TRUE(existing.err.contains(QStringLiteral("Cannot write the test record to \"%1\"").arg(path)))
        << existing.err.toStdString();
}

} // namespace

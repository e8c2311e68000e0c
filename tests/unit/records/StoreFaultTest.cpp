// SPDX-License-Identifier: GPL-3.0-or-later
// Each fault a station meets (a file that is no database, a folder that cannot be
// made, another program's lock, a read-only file, a full disk) comes back as a value
// with its reason: from a separate program that records one run through the writer,
// which must end normally and say why, and in this process for the full disk.
#include "DropPrivileges.h"
#include "RecordSamples.h"
#include "StoreChildProcess.h"
#include "records/RecordQueries.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cstdio>
#include <gtest/gtest.h>

using namespace kv3;

namespace {

struct FaultCase
{
    const char* name;
    // Prepares the fault in the folder; gives the database's path.
    std::function<QString(samples::Folder&)> prepare;
    StoreError::Kind kind;
    const char* reason;
};

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString storeWithOneRun(samples::Folder& folder)
{
    auto store = samples::open(folder.database());
    EXPECT_TRUE(samples::noFault(
        store->writeRuns({samples::autoRun(QStringLiteral("S1"), QDateTime::currentDateTime())})));
    return folder.database();
}

} // namespace

TEST(StoreFaults, EachFaultEndsTheWriteWithItsReasonAndNothingElse)
{
    const FaultCase cases[] = {
        {"not a database",
         [](samples::Folder& f) {
             return writeFile(f.database(), QByteArray(4096, 'x') + "not SQLite at all");
         },
         StoreError::Kind::NotADatabase, "not a record database"},
        {"folder cannot be made",
         [](samples::Folder& f) {
             return writeFile(f.database(), QByteArray()) + QStringLiteral("/records.sqlite");
         },
         StoreError::Kind::CannotOpen, "Cannot make the folder"},
        {"locked by another program", [](samples::Folder& f) { return storeWithOneRun(f); },
         StoreError::Kind::Locked, "locked"},
        {"read-only",
         [](samples::Folder& f) {
             const QString path = storeWithOneRun(f);
             QFile::setPermissions(path,
                                   QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
             QFile::setPermissions(f.dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                     QFileDevice::ReadOther | QFileDevice::ExeOther);
             return path;
         },
         StoreError::Kind::ReadOnly, "read-only"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        samples::Folder folder;
        // Readable by the unprivileged user the child becomes when the tests run as root.
        QFile::setPermissions(folder.dir.path(), QFile::permissions(folder.dir.path()) |
                                                     QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString path = c.prepare(folder);
        if (c.kind == StoreError::Kind::ReadOnly && !readOnlyHoldsForChild(path)) {
            std::printf("read-only case left out: this user may write read-only files\n");
            continue;
        }
        const QByteArray before = contents(path);
        std::optional<StoreChildProcess> holder;
        if (c.kind == StoreError::Kind::Locked) {
            holder.emplace(QStringLiteral("hold"), path);
            ASSERT_TRUE(holder->waitForLine(QStringLiteral("held")));
        }

        StoreChildProcess child(QStringLiteral("record"), path,
                                c.kind == StoreError::Kind::ReadOnly ? folder.dir.path() : QString());
        ASSERT_TRUE(child.waitForExit());
        EXPECT_EQ(child.exitCode(), 1);
        const QString out = child.output().trimmed();
        ASSERT_TRUE(out.startsWith(QStringLiteral("fault %1 ").arg(int(c.kind)))) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.reason))) << out.toStdString();
        EXPECT_TRUE(out.contains(QDir::toNativeSeparators(path))) << out.toStdString();

        holder.reset();
        QFile::setPermissions(folder.dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (c.kind != StoreError::Kind::CannotOpen && c.kind != StoreError::Kind::Locked) {
            EXPECT_EQ(contents(path), before) << "the file was changed";
        }
    }
}

// A station's file on a share or a read-only mount: readable, in a folder that cannot be
// written, so SQLite cannot make the write-ahead log's index beside it. Reading it still
// works (history, export, the records window) and leaves it as it was.
TEST(StoreFaults, AFileInAFolderThatCannotBeWrittenIsStillRead)
{
    samples::Folder folder;
    const QString path = storeWithOneRun(folder);
    for (const char* side : {"-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(side));
    const QByteArray before = contents(path);
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(path, readOnly);
    QFile::setPermissions(folder.dir.path(),
                          readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    StoreChildProcess child(QStringLiteral("read"), path, folder.dir.path());
    ASSERT_TRUE(child.waitForExit());
    EXPECT_EQ(child.output().trimmed(), QStringLiteral("runs 1"));
    EXPECT_EQ(child.exitCode(), 0);
    QFile::setPermissions(folder.dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(contents(path), before);
}

TEST(StoreFaults, FullDiskRefusesTheRecordAndKeepsEveryEarlierOne)
{
    samples::Folder folder;
    RecordStore::Options options;
    options.sizeLimit = 96 * 1024;
    auto opened = RecordStore::open(folder.database(), RecordStore::Access::Write, options);
    ASSERT_TRUE(opened.ok());
    RecordStore& store = *opened.value();
    QList<QUuid> kept;
    StoreStatus fault;
    for (int n = 0; n < 10000 && !fault; ++n) {
        TestRun run = samples::autoRun(QStringLiteral("S%1").arg(n), QDateTime::currentDateTime());
        // Long track texts fill the file quickly.
        run.steps[2].measurements[0].value = QString(500, u'磁');
        fault = store.writeRuns({run});
        if (!fault)
            kept.append(run.id);
    }
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->kind, StoreError::Kind::DiskFull);
    EXPECT_TRUE(fault->message.contains(QStringLiteral("disk is full"))) << fault->message.toStdString();
    ASSERT_GT(kept.size(), 5);

    opened.value().reset();
    auto reopened = samples::open(folder.database());
    QSqlQuery check = reopened->connection().query();
    ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    const auto all = reopened->findRuns({});
    ASSERT_EQ(all.value().size(), kept.size());
}

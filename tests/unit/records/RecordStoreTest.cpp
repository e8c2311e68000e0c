// SPDX-License-Identifier: GPL-3.0-or-later
// The store against real SQLite files: what goes in comes back, a run is written piece
// by piece and stays unfinished until its end is written, the file's settings (write-
// ahead log, full sync, foreign keys, version) and the indexes the history uses.
#include "RecordSamples.h"
#include "records/RecordExport.h"
#include "records/RecordQueries.h"
#include "records/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace kv3;
using samples::at;

namespace {

QVariant scalar(RecordStore& store, const QString& sql)
{
    QSqlQuery query = store.connection().query();
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(query.next()) << sql.toStdString();
    return query.value(0);
}

QString queryPlan(RecordStore& store, const QString& sql)
{
    QSqlQuery query = store.connection().query();
    EXPECT_TRUE(query.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
    QStringList plan;
    while (query.next())
        plan += query.value(3).toString();
    return plan.join(u'\n');
}

} // namespace

TEST(RecordStore, WholeRunsComeBackAsTheyWent)
{
    samples::Folder folder;
    auto store = samples::open(folder.database());
    ASSERT_TRUE(store);
    TestRun passed =
        samples::autoRun(QStringLiteral("SN-0001"), at(QStringLiteral("2026-12-15T09:30:00.250")));
    TestRun failed = samples::autoRun(QStringLiteral("序列号-2"),
                                      at(QStringLiteral("2026-12-15T23:59:59"), -5 * 3600), Outcome::Fail);
    TestRun unfinished = samples::singleRun(QStringLiteral("SN-3"), QStringLiteral("rfid"),
                                            at(QStringLiteral("2026-12-16T00:00:00"), 0), Outcome::Pass);
    unfinished.outcome.reset();
    ASSERT_TRUE(samples::noFault(store->writeRuns({passed, failed, unfinished})));

    for (const TestRun& run : {passed, failed, unfinished}) {
        const auto loaded = store->loadRun(run.id);
        ASSERT_TRUE(loaded.ok());
        ASSERT_TRUE(loaded.value().has_value());
        EXPECT_EQ(*loaded.value(), run) << run.serial.toStdString();
        // The station's clock is kept with its offset, not only the instant.
        EXPECT_EQ(loaded.value()->start.offsetFromUtc(), run.start.offsetFromUtc());
        EXPECT_EQ(isoWithOffset(loaded.value()->steps.first().start), isoWithOffset(run.steps.first().start));
    }
    EXPECT_EQ(isoWithOffset(failed.start), QStringLiteral("2026-12-15T23:59:59.000-05:00"));
    EXPECT_EQ(isoWithOffset(unfinished.start), QStringLiteral("2026-12-16T00:00:00.000+00:00"));
    EXPECT_FALSE(store->loadRun(QUuid::createUuid()).value().has_value());
}

TEST(RecordStore, StepsAreKeptAsTheyEndAndTheRunStaysUnfinishedUntilItsEnd)
{
    samples::Folder folder;
    const TestRun full = samples::autoRun(QStringLiteral("SN-9"), at(QStringLiteral("2026-12-15T10:00:00")));
    TestRun header = full;
    header.steps.clear();
    header.outcome.reset();
    header.durationMs = 0;
    {
        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        ASSERT_TRUE(samples::noFault(store->beginRun(header)));
        ASSERT_TRUE(samples::noFault(store->addStep(full.id, 0, full.steps[0])));
        ASSERT_TRUE(samples::noFault(store->addStep(full.id, 1, full.steps[1])));
        // The program ends here, as in a crash: the next one finds what was committed.
    }
    {
        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        const TestRun found = *store->loadRun(full.id).value();
        EXPECT_FALSE(found.finished());
        EXPECT_EQ(outcomeName(found.outcome), QStringLiteral("unfinished"));
        ASSERT_EQ(found.steps.size(), 2);
        EXPECT_EQ(found.steps[1], full.steps[1]);

        // Another program (the next start of the window) may still write the rest.
        ASSERT_TRUE(samples::noFault(store->addStep(full.id, 2, full.steps[2])));
        ASSERT_TRUE(samples::noFault(store->addStep(full.id, 3, full.steps[3])));
        ASSERT_TRUE(samples::noFault(store->finishRun(full.id, Outcome::Pass, {}, full.durationMs)));
        EXPECT_EQ(*store->loadRun(full.id).value(), full);
    }
}

TEST(RecordStore, RefusesPiecesOfRunsItDoesNotHold)
{
    samples::Folder folder;
    auto store = samples::open(folder.database());
    ASSERT_TRUE(store);
    const TestRun run = samples::singleRun(QStringLiteral("S"), QStringLiteral("rfid"),
                                           at(QStringLiteral("2026-12-15T10:00:00")), Outcome::Pass);
    const auto stray = store->addStep(QUuid::createUuid(), 0, run.steps[0]);
    ASSERT_TRUE(stray);
    EXPECT_EQ(stray->kind, StoreError::Kind::Refused);
    EXPECT_TRUE(store->finishRun(QUuid::createUuid(), Outcome::Pass, {}, 1));

    ASSERT_TRUE(samples::noFault(store->writeRuns({run})));
    // A second end, or a second step at the same place, would rewrite the record.
    EXPECT_EQ(store->finishRun(run.id, Outcome::Fail, QStringLiteral("x"), 1)->kind,
              StoreError::Kind::Refused);
    EXPECT_TRUE(store->addStep(run.id, 0, run.steps[0]));
    EXPECT_TRUE(store->beginRun(run)); // the same ID again
    TestRun nameless = run;
    nameless.id = QUuid();
    EXPECT_EQ(store->beginRun(nameless)->kind, StoreError::Kind::Refused);
    EXPECT_EQ(*store->loadRun(run.id).value(), run);
}

TEST(RecordStore, FileIsDurableVersionedAndIndexed)
{
    samples::Folder folder;
    auto store = samples::open(folder.database());
    ASSERT_TRUE(store);
    EXPECT_EQ(scalar(*store, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(scalar(*store, QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    EXPECT_EQ(scalar(*store, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    EXPECT_EQ(scalar(*store, QStringLiteral("SELECT version FROM schema_version")).toInt(),
              kLatestSchemaVersion);

    EXPECT_TRUE(
        queryPlan(*store, QStringLiteral("SELECT * FROM runs WHERE serial = 'x' ORDER BY start_ms DESC"))
            .contains(QStringLiteral("runs_by_serial")));
    EXPECT_TRUE(queryPlan(*store, QStringLiteral("SELECT * FROM runs WHERE start_ms > 5 ORDER BY start_ms"))
                    .contains(QStringLiteral("runs_by_start")));

    // A step of no run is refused by the database itself, not only by the store.
    QSqlQuery orphan = store->connection().query();
    EXPECT_FALSE(orphan.exec(QStringLiteral("INSERT INTO steps VALUES (999, 0, 'rfid', 0, 0, 'pass', '')")));
    EXPECT_FALSE(
        orphan.exec(QStringLiteral("INSERT INTO runs (uuid, serial, operator, station, version, mode, test, "
                                   "start_ms, utc_offset_s, outcome) VALUES (randomblob(16), '', '', '', '', "
                                   "'production', 'rfid', 0, 0, 'maybe')")));
}

// A file of an earlier version, with readings: read as it stands (an archive may be
// read-only), its rows unchecked and without a profile, the file unchanged; brought up
// to date, with the same rows, only when it is written.
TEST(RecordStore, AFileOfAnEarlierVersionIsReadUnchangedAndUpgradedOnlyWhenWritten)
{
    const struct
    {
        int version;
        QStringList downgrade;
    } cases[] = {
        // Before the record of held runs' changes: its profiles and verdicts stay.
        {3, {"DROP TABLE station_changes", "UPDATE schema_version SET version = 3"}},
        {2,
         {"DROP TABLE station_changes", "ALTER TABLE runs DROP COLUMN profile",
          "ALTER TABLE measurements DROP COLUMN verdict", "ALTER TABLE measurements DROP COLUMN limit_value",
          "UPDATE schema_version SET version = 2"}},
        {1,
         {"DROP TABLE station_changes", "ALTER TABLE runs DROP COLUMN profile",
          "ALTER TABLE measurements DROP COLUMN verdict", "ALTER TABLE measurements DROP COLUMN limit_value",
          "DROP INDEX runs_unsent", "ALTER TABLE runs DROP COLUMN sent",
          "UPDATE schema_version SET version = 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        samples::Folder folder;
        const TestRun old =
            samples::autoRun(QStringLiteral("SN-OLD"), at(QStringLiteral("2026-11-02T08:00:00")));
        qsizetype readings = 0;
        for (const TestStep& step : old.steps)
            readings += step.measurements.size();
        ASSERT_GT(readings, 0) << "the sample must have readings for their verdicts to be seen";
        // What the earlier version kept of it: before version 3, no profile, no limits,
        // no verdicts.
        TestRun expected = old;
        if (c.version < 3) {
            expected.profile.clear();
            for (TestStep& step : expected.steps) {
                for (Measurement& m : step.measurements) {
                    m.limit.clear();
                    m.verdict = LimitVerdict::Unchecked;
                }
            }
            ASSERT_NE(expected, old) << "the sample must have a profile and checked readings";
        }
        {
            auto store = samples::open(folder.database());
            ASSERT_TRUE(store);
            ASSERT_TRUE(samples::noFault(store->writeRuns({old})));
            QSqlQuery downgrade = store->connection().query();
            for (const QString& sql : c.downgrade)
                ASSERT_TRUE(downgrade.exec(sql)) << sql.toStdString();
        }
        QFile file(folder.database());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        for (auto access : {RecordStore::Access::Read, RecordStore::Access::Write}) {
            auto opened = RecordStore::open(folder.database(), access);
            ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
            RecordStore& store = *opened.value();
            EXPECT_EQ(scalar(store, QStringLiteral("SELECT version FROM schema_version")).toInt(),
                      access == RecordStore::Access::Read ? c.version : kLatestSchemaVersion);
            const auto found = store.findRuns({});
            ASSERT_TRUE(found.ok());
            ASSERT_EQ(found.value().size(), 1);
            const TestRun read = *store.loadRun(old.id).value();
            EXPECT_EQ(runJsonLine(read).toStdString(), runJsonLine(expected).toStdString());
            EXPECT_EQ(read, expected);
            if (access == RecordStore::Access::Read) {
                opened.value().reset();
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), before) << "reading changed the file";
                file.close();
            }
        }
    }
}

TEST(RecordStore, OpensOnlyRecordDatabasesOfItsOwnVersionOrOlder)
{
    struct Case
    {
        const char* name;
        const char* setup; // SQL run on a new file first
        StoreError::Kind kind;
    };
    const Case cases[] = {
        {"newer version",
         "CREATE TABLE schema_version (version INTEGER); INSERT INTO schema_version VALUES (99)",
         StoreError::Kind::NewerSchema},
        {"another program's database", "CREATE TABLE accounts (id INTEGER)", StoreError::Kind::NotADatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        samples::Folder folder;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(folder.database());
            ASSERT_TRUE(db.open());
            for (const QString& statement : QString::fromLatin1(c.setup).split(u';'))
                ASSERT_TRUE(QSqlQuery(db).exec(statement));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        QFile file(folder.database());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        for (auto access : {RecordStore::Access::Write, RecordStore::Access::Read}) {
            const auto store = RecordStore::open(folder.database(), access);
            ASSERT_FALSE(store.ok());
            // Refused before anything changed: not switched to the write-ahead log.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), before);
            file.close();
            EXPECT_FALSE(QFile::exists(folder.database() + QStringLiteral("-wal")));
            EXPECT_EQ(store.error().kind, c.kind);
            EXPECT_TRUE(store.error().message.contains(QDir::toNativeSeparators(folder.database())))
                << store.error().message.toStdString();
        }
    }

    // Reading never makes a file.
    samples::Folder empty;
    const auto missing = RecordStore::open(empty.database(), RecordStore::Access::Read);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, StoreError::Kind::CannotOpen);
    EXPECT_FALSE(QFile::exists(empty.database()));
}

// Several runners of one station opening its new database at once: each switches the
// file to the write-ahead log, and SQLite tells all but one of them "locked" at once,
// without waiting (each holds the read lock the other needs gone). Every one of them
// must wait its turn instead of losing its records.
TEST(RecordStore, RunnersOpeningANewFileAtOnceAllGetIt)
{
    // Under Wine the runners' file locks are Wine's, not Windows': there this test has
    // been seen to stall for minutes. The race it guards is SQLite's own, tested here on
    // Linux and in the guest with real runners.
    if (QSysInfo::productType() == QLatin1String("windows"))
        GTEST_SKIP() << "runners opening one file at once are tested on Linux";
    constexpr int kTrials = 40;
    constexpr int kRunners = 4;
    for (int trial = 0; trial < kTrials; ++trial) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("station.sqlite"));
        std::latch start(kRunners);
        std::vector<std::string> faults(kRunners);
        // Qt's threads, as the station's own writer is: Qt keeps per-thread state for
        // the connections, which a thread it did not start may leave behind on Windows.
        std::vector<std::unique_ptr<QThread>> runners;
        for (int i = 0; i < kRunners; ++i) {
            runners.emplace_back(QThread::create([&, i] {
                start.arrive_and_wait();
                const auto store = RecordStore::open(path);
                if (!store)
                    faults[size_t(i)] = store.error().message.toStdString();
            }));
            runners.back()->start();
        }
        for (const auto& runner : runners)
            runner->wait();
        for (const std::string& fault : faults)
            ASSERT_EQ(fault, "") << "trial " << trial;
    }
}

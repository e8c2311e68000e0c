// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test judged by a test profile: a demo card other than the profile's fails with
// the card named, exit status 1, the JSON line and the record keeping each limit and
// verdict; a reply later than the limit fails; a profile that cannot be right is refused
// before any run.
#include "StationProcessFixture.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

class StationProfiles : public StationProcess
{
protected:
    void SetUp() override
    {
        StationProcess::SetUp();
        ASSERT_TRUE(QDir().mkpath(workDir.filePath("config/kv3-bench")));
        QFile profiles(workDir.filePath("config/kv3-bench/profiles.json"));
        ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
        profiles.write(R"({
            "other card": {"rfid": {"card": "9A123457"}},
            "demo card": {"rfid": {"number": -1710082986, "reply_ms": 60000}},
            "quick": {"rfid": {"reply_ms": 1}},
            "broken": {"ibutton": {"key": "012"}}
        })");
        profiles.close();
        QFile settings(workDir.filePath("config/kv3-bench/kv3-bench.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[station]\nprofile=demo card\nprofile_file=profiles.json\n");
        settings.close();
    }

    QString database() const { return workDir.filePath(QStringLiteral("line.sqlite")); }

    QList<kv3::TestRun> runs() const
    {
        QList<kv3::TestRun> runs;
        auto store = kv3::RecordStore::open(database(), kv3::RecordStore::Access::Read);
        EXPECT_TRUE(store.ok()) << store.error().message.toStdString();
        if (store) {
            store.value()->forEachRun({}, kv3::RunOrder::OldestFirst, [&](const kv3::TestRun& run) {
                runs.append(run);
                return true;
            });
        }
        return runs;
    }

    static QJsonObject firstLine(const Finished& done)
    {
        return QJsonDocument::fromJson(done.out.split('\n').first().toUtf8()).object();
    }
};

TEST_F(StationProfiles, ACardOtherThanTheProfilesFailsNamingTheCardNumber)
{
    const Finished done = run({"--demo", "--json", "--db", database(), "--profile", "other card", "rfid"});
    EXPECT_EQ(done.exitCode, 1) << done.err.toStdString();
    const QJsonObject line = firstLine(done);
    EXPECT_FALSE(line["passed"].toBool());
    EXPECT_EQ(line["reason"].toString(), "RFID card: expected 9A123457, read 9A123456");
    EXPECT_EQ(line["profile"].toString(), "other card");
    EXPECT_EQ(line["limits"].toArray(), QJsonArray({QJsonObject{{"step", "rfid"},
                                                                {"key", "card"},
                                                                {"measurement", "card"},
                                                                {"value", "9A123456"},
                                                                {"limit", "9A123457"},
                                                                {"verdict", "fail"}}}));

    // The setting's profile, the demo card's own: it passes, each check with it.
    const Finished passed = run({"--demo", "--json", "--db", database(), "rfid"});
    EXPECT_EQ(passed.exitCode, 0) << passed.out.toStdString();
    const QJsonArray limits = firstLine(passed)["limits"].toArray();
    ASSERT_EQ(limits.size(), 2);
    EXPECT_EQ(limits[0]["measurement"].toString(), "number");
    EXPECT_EQ(limits[1]["measurement"].toString(), "reply");
    EXPECT_EQ(limits[1]["key"].toString(), "reply_ms");
    EXPECT_EQ(limits[1]["limit"].toString(), "<= 60000 ms");
    EXPECT_EQ(limits[1]["verdict"].toString(), "pass");

    const QList<kv3::TestRun> kept = runs();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].profile, "other card");
    EXPECT_EQ(kept[0].reason, "RFID card: expected 9A123457, read 9A123456");
    ASSERT_FALSE(kept[0].steps.isEmpty());
    const kv3::Measurement& card = kept[0].steps[0].measurements[0];
    EXPECT_EQ(card.name, "card");
    EXPECT_EQ(card.limit, "9A123457");
    EXPECT_EQ(card.verdict, kv3::LimitVerdict::Fail);
    EXPECT_EQ(kept[1].profile, "demo card");
    EXPECT_EQ(kept[1].outcome, kv3::Outcome::Pass);
}

TEST_F(StationProfiles, AReplyLaterThanTheLimitFails)
{
    // The demo terminal answers the RFID request after 300 ms, at a twentieth 15 ms.
    const Finished done = run({"--demo", "--json", "--no-record", "--profile", "quick", "rfid"});
    EXPECT_EQ(done.exitCode, 1) << done.out.toStdString();
    const QString reason = firstLine(done)["reason"].toString();
    EXPECT_TRUE(reason.startsWith("RFID reply after ") && reason.endsWith(" ms, limit 1 ms"))
        << reason.toStdString();
}

// One recorded run through its three JSON views: the runner's line holds every key of
// the JSON lines export with the same value (history --json writes that same line), the
// readings by their catalog keys, reply_ms among them, and only adds keys of its own.
TEST_F(StationProfiles, TheRunnersJsonHistoryAndTheExportShowOneRunAlike)
{
    struct Case
    {
        const char* test;
        QStringList options;
    };
    for (const Case& c : {Case{"rfid", {"--profile", "other card"}}, Case{"auto", {}}}) {
        SCOPED_TRACE(c.test);
        QFile::remove(database());
        const Finished ran = run(QStringList{"--demo", "--json", "--db", database(), "--serial", "KV3-7"} +
                                 c.options + QStringList{c.test});
        const QJsonObject runner = firstLine(ran);
        startTool({"history", "KV3-7", "--json", "--db", database()});
        const Finished history = finish();
        startTool({"export", "--format", "jsonl", "--db", database()});
        const Finished exported = finish();
        ASSERT_EQ(history.exitCode, 0) << history.err.toStdString();
        ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
        EXPECT_EQ(history.out, exported.out);
        const QJsonObject line = firstLine(exported);

        ASSERT_FALSE(line.isEmpty());
        for (auto it = line.constBegin(); it != line.constEnd(); ++it)
            EXPECT_EQ(runner.value(it.key()), it.value()) << it.key().toStdString();
        QStringList added;
        for (const QString& key : runner.keys()) {
            if (!line.contains(key))
                added += key;
        }
        EXPECT_TRUE(QSet<QString>(added.cbegin(), added.cend())
                        .subtract({"result", "error", "terminal", "limits"})
                        .isEmpty())
            << added.join(u' ').toStdString();

        const QJsonObject rfidStep = runner["steps"][0].toObject();
        EXPECT_EQ(rfidStep["name"].toString(), "rfid");
        EXPECT_TRUE(rfidStep["measurements"]["reply_ms"].isDouble());
        const QJsonObject rfidFields = c.test == QLatin1String("auto") ? runner["result"]["rfid"].toObject()
                                                                       : runner["result"].toObject();
        EXPECT_EQ(rfidFields["reply_ms"], rfidStep["measurements"]["reply_ms"]);
        EXPECT_EQ(rfidFields["label"].isString(), true) << "the runner's own fields stay";
    }
}

TEST_F(StationProfiles, AProfileThatCannotBeRightIsRefusedBeforeAnyRun)
{
    struct Case
    {
        const char* profile;
        const char* message;
    };
    for (const Case& c : {Case{"broken", "profile broken: the iButton key 012 is not whole bytes in hex"},
                          Case{"missing", "profiles.json has no profile missing"}}) {
        SCOPED_TRACE(c.profile);
        const Finished done = run({"--demo", "--db", database(), "--profile", c.profile, "ibutton"});
        EXPECT_EQ(done.exitCode, 2);
        EXPECT_TRUE(done.err.contains(QStringLiteral("kv3-test: the test profile is refused: ")))
            << done.err.toStdString();
        EXPECT_TRUE(done.err.contains(QString::fromUtf8(c.message))) << done.err.toStdString();
        EXPECT_TRUE(done.out.isEmpty()) << "no test ran";
        EXPECT_FALSE(QFile::exists(database()));
    }
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test --fixtures: the fixtures file as the shift reads it, and the shift run as a
// line script runs it, against the simulated terminal.
#include "StationProcessFixture.h"
#include "station/FixturesFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>

namespace {

QString described(const station::Fixture& f)
{
    return QStringLiteral("%1@%2 %3 %4 %5 line %6")
        .arg(f.name, f.terminal, f.printer.value_or(QStringLiteral("-")),
             f.serial.value_or(QStringLiteral("-")), f.profile.value_or(QStringLiteral("-")))
        .arg(f.line);
}

// Every line read, whatever ends it; a line that is no fixture refuses the whole file
// with its number.
TEST(FixturesFile, ReadsEveryLineAndRefusesAMalformedOneByNumber)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        QStringList fixtures; // described()
        const char* error;    // empty: read
    };
    const QString one = QStringLiteral("f1@1-1 Fixture_1 KV3-000001 - line 1");
    const QString two = QStringLiteral("f2@2-1 - - line-a line 2");
    for (const Case& c : {
             Case{"LF", "f1 1-1 Fixture_1 KV3-000001\nf2 2-1 - - line-a\n", {one, two}, ""},
             Case{"the last line without its newline",
                  "f1 1-1 Fixture_1 KV3-000001\nf2 2-1 - - line-a",
                  {one, two},
                  ""},
             Case{"CR LF", "f1 1-1 Fixture_1 KV3-000001\r\nf2 2-1 - - line-a\r\n", {one, two}, ""},
             Case{"CR LF, the last without it",
                  "f1 1-1 Fixture_1 KV3-000001\r\nf2 2-1 - - line-a",
                  {one, two},
                  ""},
             Case{"tabs, blanks, a byte-order mark",
                  "\xEF\xBB\xBF"
                  "f1\t1-1  Fixture_1\tKV3-000001  \n  f2 2-1 - -\tline-a",
                  {one, two},
                  ""},
             Case{"comments and blank lines",
                  "# station 3\n\n   \n#f0 0-1 - -\nf2 /dev/kv3-fixture-2 - -\r\n",
                  {QStringLiteral("f2@/dev/kv3-fixture-2 - - - line 5")},
                  ""},
             Case{"three fields",
                  "f1 1-1 - -\nf2 2-1 -\n",
                  {},
                  "line 2: 3 fields where NAME TERMINAL PRINTER SERIAL [PROFILE] go"},
             Case{"six fields",
                  "f1 1-1 - - - x\n",
                  {},
                  "line 1: 6 fields where NAME TERMINAL PRINTER SERIAL [PROFILE] go"},
             Case{"a CR alone ends no line",
                  "f1 1-1 - -\rf2 2-1 - -\n",
                  {},
                  "line 1: control character U+000D"},
             Case{"a control character", "f1 1-1 - KV3\x01 \n", {}, "line 1: control character U+0001"},
             Case{"not UTF-8", "f1 1-1 - -\nf2 2-1 - KV3-\xFF\n", {}, "line 2: not UTF-8 text"},
             Case{"no terminal", "f1 - - -\n", {}, "line 1: fixture f1 needs its terminal"},
             Case{"a name no folder can have",
                  "a/b 1-1 - -\n",
                  {},
                  "line 1: the name a/b is its folder's and cannot hold '/'"},
             Case{"a name twice", "f1 1-1 - -\nf1 2-1 - -\n", {}, "line 2: fixture f1 is on line 1 already"},
             Case{"a terminal twice",
                  "f1 1-1 - -\n\nf2 1-1 - -\n",
                  {},
                  "line 3: terminal 1-1 is line 1's already"},
             Case{"a unit in two fixtures",
                  "f1 1-1 - SN1\nf2 2-1 - SN1\n",
                  {},
                  "line 2: serial SN1 is line 1's already"},
             Case{"nothing but comments", "# none yet\n", {}, "no fixtures in it"},
             Case{"empty", "", {}, "no fixtures in it"},
         }) {
        SCOPED_TRACE(c.name);
        const auto parsed = station::parseFixtures(c.text);
        if (*c.error) {
            ASSERT_TRUE(std::holds_alternative<station::UsageError>(parsed));
            EXPECT_EQ(std::get<station::UsageError>(parsed).message.toStdString(), c.error);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<QList<station::Fixture>>(parsed))
            << std::get<station::UsageError>(parsed).message.toStdString();
        QStringList fixtures;
        for (const station::Fixture& f : std::get<QList<station::Fixture>>(parsed))
            fixtures += described(f);
        EXPECT_EQ(fixtures, c.fixtures);
    }
}

TEST(FixturesFile, RefusesMoreFixturesThanItRuns)
{
    QByteArray text;
    for (int i = 0; i <= station::kMaxFixtures; ++i)
        text += QStringLiteral("f%1 1-%1 - -\n").arg(i).toUtf8();
    const auto parsed = station::parseFixtures(text);
    ASSERT_TRUE(std::holds_alternative<station::UsageError>(parsed));
    EXPECT_EQ(std::get<station::UsageError>(parsed).message,
              QStringLiteral("line 65: more than 64 fixtures"));
}

class FixtureShift : public StationProcess
{
protected:
    void writeFixtures(const QByteArray& text)
    {
        QFile file(workDir.filePath(QStringLiteral("fixtures.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// Two fixtures on the demo terminal, one of them on a terminal that is not there: the
// other is tested and recorded with its unit, each has its status line and folder, and
// the shift ends with the worse status. The file's lines end in CR LF, the last without.
TEST_F(FixtureShift, RunsEachFixtureAndEndsWithTheWorstStatus)
{
    writeFixtures("fixture-1 sim:kv3:1 - KV3-000001\r\nfixture-2 1-9 - KV3-000002");

    Finished done = run({"--fixtures", "fixtures.txt", "--demo", "rfid"});
    EXPECT_EQ(done.exitCode, 2) << done.err.toStdString();
    EXPECT_EQ(done.out.toStdString(), "fixture-1: 1 passed, 0 failed, exit status 0\n"
                                      "fixture-2: 0 passed, 1 failed, exit status 2: 没有发现设备.\n"
                                      "2 fixtures: 1 passed, 1 failed\n");
    for (const char* name : {"fixture-1", "fixture-2"})
        EXPECT_TRUE(QFile::exists(workDir.filePath(QStringLiteral("%1/run.log").arg(QLatin1String(name)))))
            << name;
    startTool({"history", "KV3-000001"});
    const Finished history = finish();
    EXPECT_EQ(history.exitCode, 0) << history.err.toStdString();
    EXPECT_TRUE(history.out.contains(QStringLiteral("rfid"))) << history.out.toStdString();

    done = run({"--json", "--fixtures", "fixtures.txt", "--demo", "--repeat", "2", "rfid"});
    EXPECT_EQ(done.exitCode, 2);
    QStringList lines = done.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << done.out.toStdString();
    int runsOfTheFirst = 0;
    for (const QString& line : lines.mid(0, 3)) {
        const QJsonObject run = QJsonDocument::fromJson(line.toUtf8()).object();
        runsOfTheFirst += run.value(QLatin1String("fixture")) == QLatin1String("fixture-1") &&
                          run.value(QLatin1String("passed")).toBool();
    }
    EXPECT_EQ(runsOfTheFirst, 2);
    EXPECT_EQ(
        lines[3].toStdString(),
        R"({"exit_status":0,"fixture":"fixture-1","summary":{"failed":0,"interrupted":false,"passed":2}})");
    EXPECT_EQ(lines[4].toStdString(), R"({"exit_status":2,"fixture":"fixture-2","reason":"没有发现设备.",)"
                                      R"("summary":{"failed":1,"interrupted":false,"passed":0}})");
    EXPECT_EQ(lines[5].toStdString(), R"({"summary":{"failed":1,"fixtures":2,"fixtures_failed":1,)"
                                      R"("fixtures_passed":1,"interrupted":false,"passed":2}})");
}

// With a line's server set the shift sends the station's one heartbeat, its runners none
// (each would say the station is idle as its own run ends): nothing answers at the
// server's address, so whoever beats says so in its log, once.
TEST_F(FixtureShift, TheShiftBeatsForItsFixturesAndTheirRunnersDoNot)
{
    writeFixtures("fixture-1 sim:kv3:1 - -\nfixture-2 1-9 - -\n");
    ASSERT_TRUE(QDir().mkpath(workDir.filePath("config/kv3-bench")));
    QFile settings(workDir.filePath("config/kv3-bench/kv3-bench.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[records]\nserver=postgresql://st-1@127.0.0.1:1/kv3\nheartbeatInterval=0.02\n");
    settings.close();

    const Finished done = run({"--fixtures", "fixtures.txt", "--demo", "rfid"});
    EXPECT_EQ(done.exitCode, 2) << done.err.toStdString(); // fixture-2's terminal is not there
    EXPECT_EQ(done.err.count(QStringLiteral("the station's heartbeat tries again every 0.02 s")), 1)
        << done.err.toStdString();
    for (const char* name : {"fixture-1", "fixture-2"}) {
        QFile log(workDir.filePath(QStringLiteral("%1/run.log").arg(QLatin1String(name))));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << name;
        EXPECT_FALSE(log.readAll().contains("heartbeat")) << name;
    }
}

// A malformed line refuses the shift before any runner starts.
TEST_F(FixtureShift, AMalformedFileIsRefusedBeforeAnyFixtureRuns)
{
    writeFixtures("fixture-1 sim:kv3:1 - -\nfixture-2 2-1\n");
    Finished done = run({"--fixtures", "fixtures.txt", "--demo", "rfid"});
    EXPECT_EQ(done.exitCode, 2);
    EXPECT_EQ(done.out, QString());
    EXPECT_TRUE(done.err.contains(
        QStringLiteral("fixtures.txt, line 2: 2 fields where NAME TERMINAL PRINTER SERIAL [PROFILE] go")))
        << done.err.toStdString();
    EXPECT_FALSE(QFile::exists(workDir.filePath(QStringLiteral("fixture-1"))));

    done = run({"--fixtures", "fixtures.txt", "--terminal", "1-1", "--demo", "rfid"});
    EXPECT_EQ(done.exitCode, 2);
    EXPECT_TRUE(done.err.contains(QStringLiteral("with --fixtures, each fixture's terminal")))
        << done.err.toStdString();
}

// A signal to the shift reaches every runner still waiting, which reports its runs so
// far; the shift ends with the signal's status.
TEST_F(FixtureShift, ASignalToTheShiftEndsEveryRunnersWait)
{
    writeFixtures("fixture-1 sim:kv3:1 - -\nfixture-2 1-9 - -\n");
    // Real time: the first swipe prompt waits 11 s.
    startTool({"--json", "--fixtures", "fixtures.txt", "--demo=silent", "--no-record", "card"});
    process.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(process.waitForReadyRead(10000));
    EXPECT_TRUE(process.peek(4096).contains("runner started (process ")) << process.peek(4096).toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QElapsedTimer clock;
    clock.start();
    const Finished done = finish();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(done.exitCode, 143) << done.err.toStdString();
    // fixture-2's runner may have been stopped before it found its terminal missing.
    const QStringList lines = done.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << done.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(
        R"({"exit_status":143,"fixture":"fixture-1","summary":{"failed":0,"interrupted":true,"passed":0}})")))
        << done.out.toStdString();
    EXPECT_TRUE(lines.last().contains(QStringLiteral("\"interrupted\":true"))) << lines.last().toStdString();
}

} // namespace

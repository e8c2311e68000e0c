// SPDX-License-Identifier: GPL-3.0-or-later
// The history and export commands as a station script meets them: their arguments,
// their output and their exit status, against a real database file.
#include "RecordSamples.h"
#include "station/ExportCommand.h"
#include "station/HistoryCommand.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kv3;
using samples::at;

namespace {

struct Output
{
    Output()
    {
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
    }
    QString outText() const { return QString::fromUtf8(out.data()); }
    QString errText() const { return QString::fromUtf8(err.data()); }

    QBuffer out;
    QBuffer err;
};

class RecordCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        ASSERT_TRUE(samples::noFault(store->writeRuns({
            samples::autoRun(QStringLiteral("S123"), at(QStringLiteral("2026-12-15T09:30:00")),
                             Outcome::Fail),
            samples::singleRun(QStringLiteral("S9"), QStringLiteral("rfid"),
                               at(QStringLiteral("2026-12-15T10:00:00")), Outcome::Pass),
            samples::autoRun(QStringLiteral("S123"), at(QStringLiteral("2026-12-16T08:15:00"))),
        })));
    }

    samples::Folder folder;
};

} // namespace

TEST(RecordCommandArguments, HistoryAndExportTakeWhatTheirUsageSays)
{
    const auto history = station::parseHistoryArguments({"S 123", "--db", "/x.sqlite", "--json"});
    ASSERT_TRUE(std::holds_alternative<station::HistoryArguments>(history));
    EXPECT_EQ(std::get<station::HistoryArguments>(history).serial, QStringLiteral("S 123"));
    EXPECT_EQ(std::get<station::HistoryArguments>(history).database, QStringLiteral("/x.sqlite"));
    EXPECT_TRUE(std::get<station::HistoryArguments>(history).json);

    const auto exported =
        station::parseExportArguments({"--format", "csv", "--serial", "S1", "--since", "2026-12-01",
                                       "--until", "2026-12-15", "-o", "out.csv"});
    ASSERT_TRUE(std::holds_alternative<station::ExportArguments>(exported));
    const auto& e = std::get<station::ExportArguments>(exported);
    EXPECT_EQ(e.format, ExportFormat::Csv);
    EXPECT_EQ(e.serial, QStringLiteral("S1"));
    EXPECT_EQ(e.since, QDate(2026, 12, 1));
    EXPECT_EQ(e.until, QDate(2026, 12, 15));
    EXPECT_EQ(e.output, QStringLiteral("out.csv"));

    struct Case
    {
        QStringList words;
        const char* message;
    };
    const Case historyErrors[] = {
        {{}, "needs a serial"},
        {{"S1", "S2"}, "one serial only"},
        {{"S1", "--db"}, "--db needs a path"},
        {{"S1", "--csv"}, "unknown option --csv"},
        // An empty serial is no unit, never every unit; blanks are refused as in a run.
        {{""}, "The serial is empty"},
        {{" S123 "}, "begins or ends with a blank"},
    };
    for (const Case& c : historyErrors) {
        SCOPED_TRACE(c.message);
        const auto parsed = station::parseHistoryArguments(c.words);
        ASSERT_TRUE(std::holds_alternative<station::UsageError>(parsed));
        EXPECT_TRUE(std::get<station::UsageError>(parsed).message.contains(c.message));
    }
    const Case exportErrors[] = {
        {{}, "needs --format"},
        {{"--format", "xml"}, "--format is one of junit, csv, jsonl, xlsx, not \"xml\""},
        {{"--format", "csv", "--since", "15.12.2026"}, "a date such as 2026-12-15"},
        {{"--format", "csv", "--since", "2026-12-16", "--until", "2026-12-15"}, "--since is after --until"},
        {{"--format", "csv", "-o"}, "-o needs a value"},
        {{"--format", "csv", "S1"}, "unknown argument S1"},
    };
    for (const Case& c : exportErrors) {
        SCOPED_TRACE(c.message);
        const auto parsed = station::parseExportArguments(c.words);
        ASSERT_TRUE(std::holds_alternative<station::UsageError>(parsed));
        EXPECT_TRUE(std::get<station::UsageError>(parsed).message.contains(c.message))
            << std::get<station::UsageError>(parsed).message.toStdString();
    }
}

TEST_F(RecordCommands, HistoryListsTheUnitsRunsNewestFirst)
{
    Output text;
    EXPECT_EQ(station::runHistory({QStringLiteral("S123"), folder.database(), false, {}}, text.out, text.err),
              0);
    const QStringList lines = text.outText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2026-12-16T08:15:00+08:00  auto     PASS")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2026-12-15T09:30:00+08:00  auto     FAIL")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("card: track 3 not read"))) << lines[1].toStdString();
    EXPECT_TRUE(text.errText().isEmpty());

    Output json;
    EXPECT_EQ(station::runHistory({QStringLiteral("S123"), folder.database(), true, {}}, json.out, json.err),
              0);
    const QList<QByteArray> jsonLines = json.out.data().trimmed().split('\n');
    ASSERT_EQ(jsonLines.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(jsonLines[0]).object()["start"].toString(),
              QStringLiteral("2026-12-16T08:15:00.000+08:00"));
    EXPECT_FALSE(QJsonDocument::fromJson(jsonLines[1]).object()["passed"].toBool());
}

// A station or operator stored with a character that shows as nothing is printed with
// it, as its code point.
TEST_F(RecordCommands, HistoryShowsAStoredInvisibleCharacter)
{
    {
        auto store = samples::open(folder.database());
        ASSERT_TRUE(store);
        TestRun run = samples::singleRun(QStringLiteral("S77"), QStringLiteral("rfid"),
                                         at(QStringLiteral("2026-12-17T10:00:00")), Outcome::Pass);
        run.station = QStringLiteral("bench\u200B-1");
        run.operatorName = QStringLiteral("王\u034F工");
        ASSERT_TRUE(samples::noFault(store->writeRuns({run})));
    }
    Output text;
    EXPECT_EQ(station::runHistory({QStringLiteral("S77"), folder.database(), false, {}}, text.out, text.err),
              0);
    EXPECT_TRUE(text.outText().contains(QStringLiteral("bench<U+200B>-1  王<U+034F>工")))
        << text.outText().toStdString();
}

TEST_F(RecordCommands, ExitStatusSaysWhetherTheRecordsCouldBeRead)
{
    Output none;
    EXPECT_EQ(station::runHistory({QStringLiteral("S404"), folder.database(), false, {}}, none.out, none.err),
              1);
    EXPECT_TRUE(none.errText().contains(QStringLiteral("no runs of unit \"S404\"")))
        << none.errText().toStdString();

    const QString missing = folder.dir.filePath(QStringLiteral("missing.sqlite"));
    Output history;
    EXPECT_EQ(station::runHistory({QStringLiteral("S123"), missing, false, {}}, history.out, history.err), 2);
    EXPECT_TRUE(history.errText().contains(QDir::toNativeSeparators(missing)))
        << history.errText().toStdString();
    Output exported;
    station::ExportArguments arguments;
    arguments.database = missing;
    EXPECT_EQ(station::runExport(arguments, exported.out, exported.err), 2);
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(RecordCommands, ExportWritesTheFileWholeOrNotAtAll)
{
    station::ExportArguments arguments;
    arguments.format = ExportFormat::JsonLines;
    arguments.database = folder.database();
    arguments.serial = QStringLiteral("S123");
    arguments.since = QDate(2026, 12, 16);
    arguments.output = folder.dir.filePath(QStringLiteral("S123.jsonl"));
    Output output;
    EXPECT_EQ(station::runExport(arguments, output.out, output.err), 0);
    QFile file(arguments.output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 1);
    EXPECT_TRUE(output.out.data().isEmpty());

    arguments.output.clear();
    arguments.since.reset();
    EXPECT_EQ(station::runExport(arguments, output.out, output.err), 0);
    EXPECT_EQ(output.out.data().count('\n'), 2);

    arguments.output = folder.dir.filePath(QStringLiteral("no such folder/S123.jsonl"));
    Output failed;
    EXPECT_EQ(station::runExport(arguments, failed.out, failed.err), 2);
    EXPECT_TRUE(failed.errText().startsWith(QStringLiteral("kv3-test: Cannot write")))
        << failed.errText().toStdString();
}

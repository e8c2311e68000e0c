// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the line: server-setup, server-add-station (whose password line lets
// the station in) and sync with and without --status.
#include "LineFixture.h"
#include "line/Outbox.h"
#include "line/ServerSchema.h"
#include "station/ArchiveCommand.h"
#include "station/ServerCommands.h"
#include "station/SyncCommand.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

using namespace line;

namespace {

struct Output
{
    QBuffer out, err;
    Output()
    {
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
    }
    QString text() const { return QString::fromUtf8(out.data()); }
    QString error() const { return QString::fromUtf8(err.data()); }
};

} // namespace

TEST(LineCommands, SetUpAndAddAStationWhosePasswordLineLetsItIn)
{
    LineDatabase db;
    Output again;
    EXPECT_EQ(station::runServerSetup({db.adminUri(), {}}, again.out, again.err), 0)
        << again.error().toStdString();
    EXPECT_TRUE(again.text().contains(
        QStringLiteral("up to date at version %1").arg(kv3::kLatestServerSchemaVersion)))
        << again.text().toStdString();

    // A server that logs every statement that changes a role: the password must not be
    // in its log (the verifier is made here).
    ASSERT_FALSE(db.admin().exec(QStringLiteral("ALTER DATABASE %1 SET log_statement = 'ddl'").arg(db.name()),
                                 QStringLiteral("log the statements")));
    Output added;
    ASSERT_EQ(station::runAddStation({db.adminUri(), QStringLiteral("st-new")}, added.out, added.err), 0)
        << added.error().toStdString();
    const QRegularExpressionMatch line =
        QRegularExpression(QStringLiteral("^\\*:\\*:%1:st-new:([A-Za-z0-9]{24})$").arg(db.name()),
                           QRegularExpression::MultilineOption)
            .match(added.text());
    ASSERT_TRUE(line.hasMatch()) << added.text().toStdString();
    QFile file(db.filePath(QStringLiteral("station-pgpass")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(line.captured(0).toUtf8() + '\n');
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qputenv("PGPASSFILE", QFile::encodeName(file.fileName()));
    EXPECT_TRUE(connectOrFail(db.stationUri(QStringLiteral("st-new"))));
    qputenv("PGPASSFILE", QFile::encodeName(db.passwordFile()));
    QFile rootFile(testServer().dir + QStringLiteral("/server-root"));
    ASSERT_TRUE(rootFile.open(QIODevice::ReadOnly));
    QFile log(QString::fromUtf8(rootFile.readAll().trimmed()) + QStringLiteral("/server.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("ROLE \"st-new\" LOGIN PASSWORD 'SCRAM-SHA-256$4096:")) << "not logged";
    EXPECT_FALSE(logged.contains(line.captured(1).toUtf8()));

    // Again for the same station: a new password, said plainly. A viewer's role is no
    // station's: refused, its password kept.
    Output renewed;
    EXPECT_EQ(station::runAddStation({db.adminUri(), QStringLiteral("st-new")}, renewed.out, renewed.err), 0);
    EXPECT_TRUE(renewed.text().contains(QStringLiteral("it has a new password now")))
        << renewed.text().toStdString();
    db.addViewer(QStringLiteral("supervisor"));
    Output viewer;
    EXPECT_EQ(station::runAddStation({db.adminUri(), QStringLiteral("supervisor")}, viewer.out, viewer.err),
              2);
    EXPECT_TRUE(viewer.error().contains(QStringLiteral("is not a station's")))
        << viewer.error().toStdString();
    EXPECT_TRUE(connectOrFail(db.stationUri(QStringLiteral("supervisor"))));

    Output refused;
    EXPECT_EQ(station::runAddStation({db.adminUri(), QStringLiteral("pg_monitor")}, refused.out, refused.err),
              2);
    EXPECT_TRUE(refused.error().contains(QStringLiteral("belong to the server")));
    Output notAdmin;
    EXPECT_EQ(
        station::runServerSetup({db.stationUri(QStringLiteral("st-1")), {}}, notAdmin.out, notAdmin.err), 2);
    EXPECT_FALSE(notAdmin.error().isEmpty());
}

TEST(LineCommands, SyncSaysHowManyWentAndStatusHowManyWait)
{
    LineDatabase db;
    LocalStation local;
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(stationRuns(QStringLiteral("st-1"), 3))));
    const QString uri = db.stationUri(QStringLiteral("st-1"));

    auto sync = [&](bool status, const QString& server, Output& output) {
        station::SyncArguments arguments;
        arguments.statusOnly = status;
        arguments.database = local.path();
        arguments.server = server;
        return station::runSync(arguments, output.out, output.err);
    };
    QString down = uri;
    down.replace(QStringLiteral(":%1/").arg(testServer().port), QStringLiteral(":1/"));
    Output failed;
    EXPECT_EQ(sync(false, down, failed), 2);
    EXPECT_EQ(failed.text(), QStringLiteral("Sent 0 runs to the server %1; 3 runs left\n").arg(down));
    EXPECT_TRUE(failed.error().contains(QStringLiteral("no server answers there")))
        << failed.error().toStdString();

    Output before;
    EXPECT_EQ(sync(true, uri, before), 0);
    EXPECT_EQ(before.text(), QStringLiteral("3 runs not yet on the server %1\n").arg(uri));
    Output sent;
    EXPECT_EQ(sync(false, uri, sent), 0) << sent.error().toStdString();
    EXPECT_EQ(sent.text(), QStringLiteral("Sent 3 runs to the server %1; none are left\n").arg(uri));
    Output after;
    EXPECT_EQ(sync(true, uri, after), 0);
    EXPECT_EQ(after.text(), QStringLiteral("0 runs not yet on the server %1\n").arg(uri));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 3);
}

// Runs recorded before the station's name was set carry the host name: the server
// refuses them. They must not hold back the station's later runs, and the line engineer
// brings them in (or sets them aside) with a recorded change.
TEST(LineCommands, SyncHoldsBackOnlyRunsOfAnotherNameUntilTheyAreReassignedOrSetAside)
{
    LineDatabase db;
    LocalStation local;
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(stationRuns(QStringLiteral("bench-pc"), 2, "H"))));
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(stationRuns(QStringLiteral("st-1"), 3))));
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(stationRuns(QStringLiteral("copied"), 1, "C"))));
    const QString uri = db.stationUri(QStringLiteral("st-1"));
    auto sync = [&](const QStringList& words, Output& output) {
        auto arguments =
            station::parseSyncArguments(words + QStringList{"--db", local.path(), "--server", uri});
        EXPECT_TRUE(std::holds_alternative<station::SyncArguments>(arguments));
        return station::runSync(std::get<station::SyncArguments>(arguments), output.out, output.err);
    };
    const QString held = QStringLiteral(
        "2 runs held back: recorded as station \"bench-pc\", and the server takes from this station only "
        "runs "
        "of \"st-1\"\n"
        "1 run held back: recorded as station \"copied\", and the server takes from this station only runs "
        "of \"st-1\"\n"
        "To send them as runs of \"st-1\": kv3-test sync --reassign [--from STATION]\n"
        "To keep them on this station only: kv3-test sync --set-aside [--from STATION]\n");

    Output first;
    EXPECT_EQ(sync({}, first), 1) << first.error().toStdString();
    EXPECT_EQ(first.text(),
              QStringLiteral("Sent 3 runs to the server %1; 3 runs held back\n").arg(uri) + held);
    EXPECT_EQ(first.error(), QString());
    Output status;
    EXPECT_EQ(sync({"--status"}, status), 0);
    EXPECT_EQ(status.text(), QStringLiteral("3 runs not yet on the server %1\n").arg(uri) + held);

    Output aside;
    EXPECT_EQ(sync({"--set-aside", "--from", "copied"}, aside), 1) << aside.error().toStdString();
    EXPECT_TRUE(
        aside.text().startsWith(QStringLiteral("Set aside 1 run of \"copied\": kept here, never sent\n")))
        << aside.text().toStdString();
    Output reassigned;
    EXPECT_EQ(sync({"--reassign"}, reassigned), 0) << reassigned.error().toStdString();
    EXPECT_TRUE(
        reassigned.text().startsWith(QStringLiteral("Re-assigned 2 runs of \"bench-pc\" to \"st-1\"\n")))
        << reassigned.text().toStdString();
    EXPECT_TRUE(
        reassigned.text().endsWith(QStringLiteral("Sent 2 runs to the server %1; none are left\n").arg(uri)))
        << reassigned.text().toStdString();

    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs WHERE station = 'st-1'")).toInt(), 5);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 5);
    // Nothing dropped: the set-aside run stays in the file, and each change is recorded.
    QSqlQuery changes = local.store->connection().query();
    ASSERT_TRUE(changes.exec(QStringLiteral("SELECT change, station_before, station_after, count(*) FROM"
                                            " station_changes GROUP BY 1, 2, 3 ORDER BY 1")));
    QStringList recorded;
    while (changes.next())
        recorded +=
            QStringLiteral("%1 %2>%3 %4")
                .arg(changes.value(0).toString(), changes.value(1).toString(), changes.value(2).toString())
                .arg(changes.value(3).toInt());
    EXPECT_EQ(recorded, (QStringList{"reassigned bench-pc>st-1 2", "set-aside copied> 1"}));
    QSqlQuery kept = local.store->connection().query();
    ASSERT_TRUE(
        kept.exec(QStringLiteral("SELECT count(*) FROM runs WHERE station = 'copied' AND sent = 2")) &&
        kept.next());
    EXPECT_EQ(kept.value(0).toInt(), 1);
    Output after;
    EXPECT_EQ(sync({"--status"}, after), 0);
    EXPECT_EQ(after.text(), QStringLiteral("0 runs not yet on the server %1\n"
                                           "1 run set aside: kept on this station, never sent\n")
                                .arg(uri));
}

// A station updated before its server: the server's reply names no command, ours does.
TEST(LineCommands, SyncToAServerOfAnEarlierVersionSaysWhichCommandBringsItUpToDate)
{
    LineDatabase db;
    LocalStation local;
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(stationRuns(QStringLiteral("st-1"), 1))));
    ASSERT_FALSE(
        db.admin().exec(QStringLiteral("ALTER TABLE runs DROP COLUMN profile"), QStringLiteral("test")));
    station::SyncArguments arguments;
    arguments.database = local.path();
    arguments.server = db.stationUri(QStringLiteral("st-1"));
    Output output;
    EXPECT_EQ(station::runSync(arguments, output.out, output.err), 2);
    EXPECT_TRUE(output.error().contains(QStringLiteral(
        "its records are of an earlier version of this software (column \"profile\" of relation \"runs\" "
        "does not exist); an administrator brings them up to date with: kv3-test server-setup "
        "postgresql://ADMIN@")))
        << output.error().toStdString();
}

TEST(LineCommands, MisusedCommandLinesAreRefusedWithTheirReason)
{
    const struct
    {
        QStringList words;
        const char* message;
    } syncErrors[] = {
        {{"--db"}, "--db needs a value"},
        {{"--server=postgresql://h/d", "now"}, "unknown argument now"},
        {{"--all"}, "unknown option --all"},
        {{"--reassign", "--set-aside"}, "--reassign and --set-aside go apart"},
        {{"--status", "--set-aside"}, "--status changes nothing: leave out --set-aside"},
        {{"--from", "line-1"}, "--from goes with --reassign or --set-aside"},
    };
    for (const auto& c : syncErrors) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        const auto parsed = station::parseSyncArguments(c.words);
        ASSERT_TRUE(std::holds_alternative<station::UsageError>(parsed));
        EXPECT_EQ(std::get<station::UsageError>(parsed).message, QString::fromUtf8(c.message));
    }
    const auto reassign =
        station::parseSyncArguments({"--reassign", "--from", "old-host", "--server=postgresql://h/d"});
    ASSERT_TRUE(std::holds_alternative<station::SyncArguments>(reassign));
    EXPECT_EQ(std::get<station::SyncArguments>(reassign).from, QStringLiteral("old-host"));
    EXPECT_EQ(std::get<station::SyncArguments>(reassign).server, QStringLiteral("postgresql://h/d"));
    EXPECT_EQ(std::get<station::SyncArguments>(reassign).change, kv3::HeldChange::Reassign);

    for (const QStringList& words : {QStringList{}, QStringList{"--uri", "x"}, QStringList{"a", "b"}})
        EXPECT_TRUE(std::holds_alternative<station::UsageError>(station::parseServerSetupArguments(words)));
    for (const QStringList& words : {QStringList{"uri"}, QStringList{"--uri", "x"}})
        EXPECT_TRUE(std::holds_alternative<station::UsageError>(station::parseAddStationArguments(words)));
}

// server-archive: months counted back from today (the current month always kept), a
// month as YYYY-MM, and what it did in a line each.
TEST(LineCommands, ServerArchiveMovesListsAndRestoresMonths)
{
    using Action = station::ArchiveArguments::Action;
    const QDate today(2027, 1, 3);
    const struct
    {
        QStringList words;
        std::optional<Action> action; // none: refused
        QDate month;
    } cases[] = {
        {{"uri", "--older-than", "3"}, Action::Archive, QDate(2026, 10, 1)},
        {{"uri", "--older-than", "0"}, Action::Archive, QDate(2027, 1, 1)},
        {{"uri", "--before", "2026-11"}, Action::Archive, QDate(2026, 11, 1)},
        {{"uri", "--restore", "2026-10"}, Action::Restore, QDate(2026, 10, 1)},
        {{"uri", "--list"}, Action::List, {}},
        {{"uri"}, {}, {}},
        {{"--list"}, {}, {}},
        {{"uri", "--older-than", "-1"}, {}, {}},
        {{"uri", "--older-than", "3 months"}, {}, {}},
        {{"uri", "--before", "2026-13"}, {}, {}},
        {{"uri", "--restore", "2026-1"}, {}, {}},
        {{"uri", "--before", "2026-11", "--list"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        const auto parsed = station::parseArchiveArguments(c.words, today);
        const auto* arguments = std::get_if<station::ArchiveArguments>(&parsed);
        ASSERT_EQ(arguments != nullptr, c.action.has_value());
        if (arguments) {
            EXPECT_EQ(arguments->action, *c.action);
            EXPECT_EQ(arguments->month, c.month);
        }
    }

    LineDatabase db;
    LocalStation local;
    QList<kv3::TestRun> runs = stationRuns(QStringLiteral("st-1"), 3);
    runs[0].start = samples::at(QStringLiteral("2026-10-05T09:00:00"));
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("st-1")));
    ASSERT_TRUE(station);
    ASSERT_EQ(kv3::forwardBatch(*local.store, *station, 10).value(), 3);
    const auto run = [&](QStringList words, const QString& expected) {
        words.prepend(db.adminUri());
        Output output;
        EXPECT_EQ(station::runArchive(
                      std::get<station::ArchiveArguments>(station::parseArchiveArguments(words, today)),
                      output.out, output.err),
                  0)
            << output.error().toStdString();
        EXPECT_TRUE(output.text().contains(expected)) << output.text().toStdString();
    };
    run({"--before", "2026-12"}, QStringLiteral("Archived 2026-10 (1 run) on "));
    run({"--list"}, QStringLiteral("2026-10  1 run\n"));
    run({"--before", "2026-12"}, QStringLiteral("No month before 2026-12 is live on "));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 2);
    run({"--restore", "2026-10"}, QStringLiteral("Restored 2026-10 on "));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 3);
    Output missing;
    EXPECT_EQ(
        station::runArchive({db.adminUri(), Action::Restore, QDate(2026, 10, 1)}, missing.out, missing.err),
        2);
    EXPECT_TRUE(missing.error().contains(QStringLiteral("no month 2026-10 is archived")))
        << missing.error().toStdString();
}

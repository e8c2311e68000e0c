// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the line: server-setup, server-add-station (whose password line lets
// the station in) and sync with and without --status.
#include "LineFixture.h"
#include "line/Outbox.h"
#include "line/ServerSchema.h"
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
    EXPECT_EQ(station::runServerSetup({db.adminUri()}, again.out, again.err), 0)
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
    EXPECT_EQ(station::runServerSetup({db.stationUri(QStringLiteral("st-1"))}, notAdmin.out, notAdmin.err),
              2);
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

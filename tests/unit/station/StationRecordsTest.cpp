// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test keeps each run as a test record: every test, the unit's serial, the operator
// and demo mode; the records read back through its history and export commands; and a
// database that cannot be written costs the record, never the results.
#include "StationProcessFixture.h"
#include "base/Version.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"
#include "records/TestCatalog.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

namespace {

class StationRecords : public StationProcess
{
protected:
    QString database() const { return workDir.filePath(QStringLiteral("line.sqlite")); }

    // "kv3-test history ..." and "kv3-test export ...", as a script types them.
    Finished command(const QStringList& arguments)
    {
        startTool(arguments);
        return finish();
    }

    // Every run in the database, with its steps, oldest first.
    static QList<kv3::TestRun> runsIn(const QString& path)
    {
        QList<kv3::TestRun> runs;
        auto store = kv3::RecordStore::open(path, kv3::RecordStore::Access::Read);
        EXPECT_TRUE(store.ok()) << store.error().message.toStdString();
        if (store) {
            store.value()->forEachRun({}, kv3::RunOrder::OldestFirst, [&](const kv3::TestRun& run) {
                runs.append(run);
                return true;
            });
        }
        return runs;
    }

    static QString measurements(const kv3::TestStep& step)
    {
        QStringList parts;
        for (const kv3::Measurement& m : step.measurements)
            parts += kv3::measurementKey(m) + u'=' + m.value;
        return parts.join(u' ');
    }
};

TEST_F(StationRecords, EveryTestLeavesItsRunWithTheUnitTheOperatorAndItsSteps)
{
    PrintCapture cutter;
    PrintCapture office;
    ASSERT_TRUE(server::addRawQueue("Norim_Printer", cutter.deviceUri(), "Norim Printer"));
    ASSERT_TRUE(server::addRawQueue("Station_Default", office.deviceUri()));
    ASSERT_TRUE(server::setDefault("Station_Default"));
    const auto cleanup = qScopeGuard([] { server::remove("Station_Default"); });
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(workDir.filePath("logo.bmp"), "BMP"));

    const struct
    {
        QStringList args;
        QStringList steps;
        const char* measured; // in the first step's measurements
    } cases[] = {
        {{"rfid"}, {"rfid"}, "card=9A123456 number=-1710082986"},
        {{"card"}, {"card"}, "track1=%B1234567890123456^DEMO/CARD HOLDER"},
        {{"ibutton"}, {"ibutton"}, "key=0123456789ABCDEF"},
        {{"display", "欢迎光临"}, {"display"}, "text=欢迎光临"},
        {{"drawer", "1"}, {"drawer"}, "drawer=1"},
        {{"cut", "half"}, {"cut"}, "cut=half"},
        {{"picture", "logo.bmp"}, {"picture"}, "picture=logo.bmp cut=full"},
        {{"auto"}, {"rfid", "ibutton", "card", "drawer"}, "card=9A123456"},
    };
    const QString serial = QStringLiteral("KV3-'); DROP TABLE runs;--, \"<&>\" 🔧");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Finished done =
            run(QStringList{"--demo", "--serial", serial, "--operator", "王工", "--db", database()} + c.args);
        EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
        EXPECT_TRUE(done.out.contains("1 passed, 0 failed")) << done.out.toStdString();
    }
    const QList<kv3::TestRun> runs = runsIn(database());
    ASSERT_EQ(runs.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const kv3::TestRun& run = runs[i];
        SCOPED_TRACE(run.test.toStdString());
        EXPECT_EQ(run.test, cases[i].args[0]);
        EXPECT_EQ(run.serial, serial);
        EXPECT_EQ(run.operatorName, "王工");
        EXPECT_EQ(run.mode, kv3::RunMode::Demo);
        EXPECT_FALSE(run.station.isEmpty());
        EXPECT_EQ(run.version, kv3::softwareVersion()); // the runner's, as its --version says
        EXPECT_EQ(run.outcome, kv3::Outcome::Pass);
        QStringList steps;
        for (const kv3::TestStep& step : run.steps) {
            steps += step.name;
            EXPECT_EQ(step.outcome, kv3::Outcome::Pass) << step.name.toStdString();
        }
        EXPECT_EQ(steps, cases[i].steps);
        ASSERT_FALSE(run.steps.isEmpty());
        EXPECT_TRUE(measurements(run.steps[0]).contains(QString::fromUtf8(cases[i].measured)))
            << measurements(run.steps[0]).toStdString();
    }
}

TEST_F(StationRecords, FailuresAndStationsNotReadyAreKeptWithTheirReasons)
{
    const Finished failed = run({"--demo=silent", "--serial", "S1", "--db", database(), "ibutton"});
    EXPECT_EQ(failed.exitCode, 1);
    const Finished missing = run({"--serial", "S1", "--db", database(), "drawer", "0"});
    EXPECT_EQ(missing.exitCode, 2);

    const QList<kv3::TestRun> runs = runsIn(database());
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].outcome, kv3::Outcome::Fail);
    EXPECT_EQ(runs[0].reason, "no reply");
    EXPECT_EQ(runs[1].mode, kv3::RunMode::Production);
    EXPECT_EQ(runs[1].outcome, kv3::Outcome::NotReady);
    EXPECT_EQ(runs[1].reason, "没有发现 Norim Printer !");
}

TEST_F(StationRecords, TheSettingsChooseTheDatabaseTheOperatorAndTheSerialPattern)
{
    // Without --db or a setting: records.sqlite in the data folder.
    EXPECT_EQ(run({"--demo", "ibutton"}).exitCode, 0);
    const QList<kv3::TestRun> first = runsIn(defaultDatabase());
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].serial, "");
    EXPECT_FALSE(first[0].operatorName.isEmpty()) << "the login name";

    ASSERT_TRUE(QDir().mkpath(workDir.filePath("config/kv3-bench")));
    QFile settings(workDir.filePath("config/kv3-bench/kv3-bench.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[records]\nstation=line-1\noperator=李工\ndatabase=%1\n"
                                  "serialPattern=KV3-\\\\d{6}\n")
                       .arg(database())
                       .toUtf8());
    settings.close();

    const Finished refused = run({"--demo", "--serial", "KV3-12", "ibutton"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains(R"(The serial "KV3-12" does not match the pattern "KV3-\d{6}")"))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty()) << "no test ran";

    EXPECT_EQ(run({"--demo", "--serial", "KV3-000042", "ibutton"}).exitCode, 0);
    const QList<kv3::TestRun> runs = runsIn(database());
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].serial, "KV3-000042");
    EXPECT_EQ(runs[0].station, "line-1");
    EXPECT_EQ(runs[0].operatorName, "李工");

    // A pattern set: a run without a serial is refused before the terminal is asked
    // anything, unless the setting allows it.
    const Finished noSerial = run({"--demo", "ibutton"});
    EXPECT_EQ(noSerial.exitCode, 2);
    EXPECT_TRUE(noSerial.err.contains("The serial is empty: this station requires a serial for each run"))
        << noSerial.err.toStdString();
    EXPECT_TRUE(noSerial.out.isEmpty()) << "no test ran";
    EXPECT_EQ(runsIn(database()).size(), 1);
    ASSERT_TRUE(settings.open(QIODevice::Append));
    settings.write("serialRequired=false\n");
    settings.close();
    EXPECT_EQ(run({"--demo", "ibutton"}).exitCode, 0);
    EXPECT_EQ(runsIn(database()).size(), 2);

    // A serial as bytes a scanner or a script may send: a leading byte-order mark is no
    // part to drop silently, and bytes that are no UTF-8 would become U+FFFD, so that
    // two different inputs named one unit. Both are refused (bytes are given through a
    // POSIX shell: Windows passes its arguments as UTF-16).
    const QList<std::pair<const char*, const char*>> byteSerials{{"\\357\\273\\277KV3-000042", "(U+FEFF)"},
                                                                 {"KV3-00004\\377", "U+FFFD"}};
    for (const auto& [bytes, reason] :
         QFileInfo::exists(QStringLiteral("/bin/sh")) ? byteSerials : decltype(byteSerials){}) {
        QProcess sh;
        sh.setWorkingDirectory(workDir.path());
        sh.start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral(R"sh(exec "$0" --time-scale 0.05 --demo --serial "$(printf '%1')" ibutton)sh")
                 .arg(QString::fromLatin1(bytes)),
             QStringLiteral(KV3_TEST_TOOL)});
        ASSERT_TRUE(sh.waitForFinished(60000));
        const QString err = QString::fromUtf8(sh.readAllStandardError());
        EXPECT_EQ(sh.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromLatin1(reason))) << err.toStdString();
    }
    EXPECT_EQ(runsIn(database()).size(), 2);

    // --no-record: no database at all.
    EXPECT_EQ(run({"--demo", "--no-record", "--db", workDir.filePath("none.sqlite"), "ibutton"}).exitCode, 0);
    EXPECT_FALSE(QFile::exists(workDir.filePath("none.sqlite")));
}

TEST_F(StationRecords, HistoryAndExportReadTheRunsBack)
{
    // The JSON line's start is the record's, written as the export writes it, in UTC too.
    qputenv("TZ", "UTC");
    const auto zone = qScopeGuard([] { qunsetenv("TZ"); });
    const Finished firstRun = run({"--demo", "--json", "--serial", "S-7", "--db", database(), "rfid"});
    ASSERT_EQ(firstRun.exitCode, 0);
    const QString start =
        QJsonDocument::fromJson(firstRun.out.split('\n').first().toUtf8()).object()["start"].toString();
    EXPECT_TRUE(start.endsWith("+00:00")) << start.toStdString();
    ASSERT_EQ(runsIn(database()).size(), 1);
    EXPECT_EQ(start, kv3::isoWithOffset(runsIn(database()).front().start));
    for (const char* test : {"ibutton"})
        ASSERT_EQ(run({"--demo", "--serial", "S-7", "--db", database(), test}).exitCode, 0);
    ASSERT_EQ(run({"--demo", "--serial", "S-8", "--db", database(), "card"}).exitCode, 0);

    const Finished history = command({"history", "S-7", "--db", database()});
    EXPECT_EQ(history.exitCode, 0) << history.err.toStdString();
    const QStringList lines = history.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << history.out.toStdString();
    EXPECT_TRUE(lines[0].contains("ibutton") && lines[0].contains("PASS")) << "newest first";
    EXPECT_TRUE(lines[1].contains("rfid"));
    EXPECT_EQ(command({"history", "S-9", "--db", database()}).exitCode, 1);

    const Finished exported = command({"export", "--format", "jsonl", "--serial", "S-7", "--db", database()});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QStringList runs = exported.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(runs.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(runs[0].toUtf8()).object();
    EXPECT_EQ(first["test"].toString(), "rfid");
    EXPECT_EQ(first["serial"].toString(), "S-7");
    EXPECT_EQ(first["mode"].toString(), "demo");

    const QString junit = workDir.filePath("runs.xml");
    EXPECT_EQ(command({"export", "--format", "junit", "--db", database(), "-o", junit}).exitCode, 0);
    QFile file(junit);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("<testsuite "), 3);

    // The workbook, to a file and to standard output alike, byte for byte a zip.
    const QString xlsx = workDir.filePath("runs.xlsx");
    EXPECT_EQ(command({"export", "--format", "xlsx", "--db", database(), "-o", xlsx}).exitCode, 0);
    QFile workbook(xlsx);
    ASSERT_TRUE(workbook.open(QIODevice::ReadOnly));
    EXPECT_TRUE(workbook.read(4) == QByteArray("PK\x03\x04", 4));
    startTool({"export", "--format", "xlsx", "--db", database()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith(QByteArray("PK\x03\x04", 4)));

    const Finished misuse = command({"export", "--format", "xls", "--db", database()});
    EXPECT_EQ(misuse.exitCode, 2);
    EXPECT_TRUE(misuse.err.contains("Usage: kv3-test export")) << misuse.err.toStdString();
}

// The results as usual, the reason on standard error, exit status 2.
TEST_F(StationRecords, ARecordNotKeptIsToldWhileTheResultsArePrinted)
{
    const struct
    {
        const char* name;
        std::function<QString(const QString& folder)> prepare; // the database's path
        const char* reason;
    } cases[] = {
        {"not a database",
         [](const QString& folder) {
             QFile file(folder + "/records.sqlite");
             EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) > 0);
             return file.fileName();
         },
         "not a record database"},
        {"folder cannot be made",
         [](const QString& folder) {
             QFile file(folder + "/plain-file");
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return file.fileName() + "/records.sqlite";
         },
         "Cannot make the folder"},
        {"locked by another program", [](const QString& folder) { return folder + "/locked.sqlite"; },
         "locked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = c.prepare(folder.path());
        std::optional<QSqlDatabase> holder;
        const auto release = qScopeGuard([&] {
            holder.reset();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        });
        if (QString(c.name).startsWith("locked")) {
            ASSERT_EQ(run({"--demo", "--db", path, "ibutton"}).exitCode, 0); // made, with one run
            holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder->setDatabaseName(path);
            ASSERT_TRUE(holder->open());
            ASSERT_TRUE(QSqlQuery(*holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }

        const Finished done = run({"--demo", "--repeat", "2", "--db", path, "ibutton"});
        EXPECT_EQ(done.exitCode, 2);
        EXPECT_TRUE(done.out.contains("ibutton") && done.out.contains("2 passed, 0 failed"))
            << done.out.toStdString();
        EXPECT_TRUE(done.err.contains("the test record was not kept")) << done.err.toStdString();
        EXPECT_TRUE(done.err.contains(QString::fromUtf8(c.reason))) << done.err.toStdString();
        EXPECT_EQ(done.err.count("not kept"), 1) << "told once";
    }
}

// Killed (SIGKILL) at random moments in a series: the file stays sound, every run the
// runner reported is there, finished, and only the run under way can be unfinished.
TEST_F(StationRecords, AKilledRunnerLosesAtMostTheRunUnderWay)
{
    for (int kill = 0; kill < 8; ++kill) {
        SCOPED_TRACE(kill);
        const QString serial = QStringLiteral("S%1").arg(kill);
        startTool({"--time-scale", "0.05", "--demo", "--json", "--repeat", "1000", "--serial", serial, "--db",
                   database(), "ibutton"});
        // After 0 to 2 reported runs, then anywhere in the next run.
        const int reportedFirst = QRandomGenerator::global()->bounded(3);
        QByteArray out;
        while (out.count('\n') < reportedFirst && process.waitForReadyRead(30000))
            out += process.readAllStandardOutput();
        ASSERT_GE(out.count('\n'), reportedFirst);
        QEventLoop wait;
        QTimer::singleShot(QRandomGenerator::global()->bounded(60), &wait, &QEventLoop::quit);
        wait.exec();
        process.kill();
        ASSERT_TRUE(process.waitForFinished());
        out += process.readAllStandardOutput();
        const qsizetype reported = out.count('\n');

        // As the next station's start opens it: a kill before the first commit may have
        // left no file, or one without its tables yet.
        auto store = kv3::RecordStore::open(database());
        ASSERT_TRUE(store.ok()) << store.error().message.toStdString();
        QSqlQuery check = store.value()->connection().query();
        ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
        qsizetype finished = 0, unfinished = 0;
        kv3::RunFilter unit;
        unit.serial = serial;
        store.value()->forEachRun(unit, kv3::RunOrder::OldestFirst, [&](const kv3::TestRun& run) {
            if (run.finished()) {
                ++finished;
                EXPECT_EQ(run.steps.size(), 1);
                EXPECT_EQ(unfinished, 0) << "only the newest run can be unfinished";
            } else {
                ++unfinished;
            }
            return true;
        });
        EXPECT_GE(finished, reported);
        EXPECT_LE(unfinished, 1);
    }
}

} // namespace

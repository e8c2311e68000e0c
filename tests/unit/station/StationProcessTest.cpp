// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test as a script runs it: its lines, its JSON, its exit status, Ctrl+C.
#include "StationProcessFixture.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST_F(StationProcess, EachTerminalTestPassesOnTheDemoTerminalWithItsPrompts)
{
    const struct
    {
        QStringList args;
        const char* prompt;
    } cases[] = {
        {{"rfid"}, "RFID请刷卡..."},
        {{"card"}, "磁条卡请刷卡..."},
        {{"ibutton"}, "读IButton信息"},
        {{"display", "欢迎光临"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Finished done = run(QStringList{"--demo"} + c.args);
        EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
        const QStringList lines = done.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << done.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith(c.args[0])) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains("PASS")) << lines[0].toStdString();
        EXPECT_EQ(lines[1], "1 passed, 0 failed");
        if (c.prompt) {
            EXPECT_TRUE(done.err.contains(QString::fromUtf8(c.prompt))) << done.err.toStdString();
        }
    }
}

TEST_F(StationProcess, RepeatedRunsPrintOneJsonObjectEachAndASummary)
{
    const Finished done = run({"--demo", "--repeat", "5", "--json", "rfid"});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    QStringList lines = done.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6) << done.out.toStdString();
    EXPECT_EQ(lines.takeLast(), R"({"summary":{"passed":5,"failed":0,"interrupted":false}})");
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonObject run = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_EQ(run["test"].toString(), "rfid");
        EXPECT_TRUE(run["passed"].toBool());
        EXPECT_FALSE(run.contains("reason"));
        // With its offset from UTC: "Z" or "+08:00".
        const QString start = run["start"].toString();
        EXPECT_TRUE(QDateTime::fromString(start, Qt::ISODateWithMs).isValid()) << start.toStdString();
        EXPECT_TRUE(start.endsWith('Z') || start.at(start.size() - 6) == '+' ||
                    start.at(start.size() - 6) == '-')
            << start.toStdString();
        EXPECT_GE(run["duration_ms"].toInteger(-1), 0);
        const QJsonObject result = run["result"].toObject();
        EXPECT_EQ(result["card"].toString(), "9A123456");
        EXPECT_EQ(result["number"].toInteger(), -1710082986);
        EXPECT_EQ(result["label"].toString(), "9A,12,34,56,\r\n-1710082986");
        // The first display comes before any request, so a card read takes two: a run
        // with one took the answer to the run before's last request.
        EXPECT_GE(result["requests"].toInt(), 2) << line.toStdString();
    }
}

TEST_F(StationProcess, ExitStatusTellsPassFailMissingAndMisuse)
{
    const struct
    {
        QStringList args;
        int exitCode;
        const char* inOutput; // on standard output, or else standard error
        bool onStdout;
    } cases[] = {
        {{"--demo", "ibutton"}, 0, "1 passed, 0 failed", true},
        {{"--demo=silent", "ibutton"}, 1, "FAIL", true},
        {{"--demo=silent", "--json", "card"}, 1, "\"reason\":\"track 1, 2, 3 not read\"", true},
        {{"rfid"}, 2, "没有发现设备.", false},
        {{"drawer", "0"}, 2, "没有发现 Norim Printer !", false},
        {{"bogus"}, 2, "unknown test bogus", false},
        {{"drawer", "2"}, 2, "drawer needs 0 or 1", false},
        {{"--repeat", "0", "rfid"}, 2, "--repeat needs", false},
        {{"--drawer", "1", "drawer", "0"}, 2, "--drawer 1 contradicts drawer 0", false},
        {{"-x", "rfid"}, 2, "unknown option -x", false},
        // Pictures as the window loads them: bitmaps only, from a regular file.
        {{"picture", "."}, 2, "Unknown picture file extension (.)", false},
        {{"picture", "logo.png"}, 2, "Unknown picture file extension (.png)", false},
        {{"picture", "folder.bmp"}, 2, "Cannot open file \"folder.bmp\".", false},
        {{"picture", "bad.bmp"}, 2, "Bitmap image is not valid", false},
    };
    ASSERT_TRUE(QDir(workDir.path()).mkdir(QStringLiteral("folder.bmp")));
    QFile bad(workDir.filePath(QStringLiteral("bad.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly) && bad.write("BMnot a bitmap at all") > 0);
    bad.close();
    QImage png(4, 3, QImage::Format_RGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(workDir.filePath(QStringLiteral("logo.png")), "PNG"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Finished done = run(c.args);
        EXPECT_EQ(done.exitCode, c.exitCode) << done.err.toStdString();
        const QString& text = c.onStdout ? done.out : done.err;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.inOutput))) << text.toStdString();
    }
}

TEST_F(StationProcess, PrinterTestsSendTheirBytesToNorimPrinter)
{
    PrintCapture capture;
    ASSERT_TRUE(server::addRawQueue("Norim_Printer", capture.deviceUri(), "Norim Printer"));
    const struct
    {
        QStringList args;
        QByteArray bytes;
    } cases[] = {
        {{"drawer", "1"}, QByteArray("\x1B\x43\x01\x00\x00", 5)},
        {{"cut", "half"}, QByteArray("\x1D\x56\x00\x48", 4)},
    };
    qsizetype jobs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Finished done = run(c.args);
        EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
        ASSERT_TRUE(capture.waitForJobs(++jobs));
        EXPECT_EQ(capture.jobs().back(), c.bytes);
    }
}

// A station with a printer per fixture: the queue comes from --printer, else the
// setting, else "Norim Printer".
TEST_F(StationProcess, EachFixtureSendsToItsOwnPrinterQueue)
{
    PrintCapture norim;
    PrintCapture fixture;
    ASSERT_TRUE(server::addRawQueue("Norim_Printer", norim.deviceUri(), "Norim Printer"));
    ASSERT_TRUE(server::addRawQueue("Fixture_2", fixture.deviceUri()));
    const auto cleanup = qScopeGuard([] { server::remove("Fixture_2"); });
    const QByteArray drawer0("\x1B\x43\x00\x00\x00", 5);

    Finished done = run({"--printer", "Fixture_2", "drawer", "0"});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    ASSERT_TRUE(fixture.waitForJobs(1));
    EXPECT_EQ(fixture.jobs().back(), drawer0);

    ASSERT_TRUE(QDir().mkpath(workDir.filePath("config/kv3-bench")));
    QFile settings(workDir.filePath("config/kv3-bench/kv3-bench.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[station]\nprinter=Fixture_2\n");
    settings.close();
    done = run({"cut", "full"});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    ASSERT_TRUE(fixture.waitForJobs(2));
    EXPECT_EQ(fixture.jobs().back(), QByteArray("\x1D\x56\x01\x49", 4));

    done = run({"--printer", "Norim Printer", "drawer", "0"});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    ASSERT_TRUE(norim.waitForJobs(1));
    EXPECT_EQ(norim.jobs().back(), drawer0);
    EXPECT_EQ(fixture.jobs().size(), 2);

    // A fixture's queue that is not there is named.
    done = run({"--printer", "Fixture_9", "drawer", "0"});
    EXPECT_EQ(done.exitCode, 2);
    EXPECT_TRUE(done.err.contains(QStringLiteral("Printer queue \"Fixture_9\" not found")))
        << done.err.toStdString();
}

TEST_F(StationProcess, PictureCutsThenPrintsThePictureOnTheDefaultPrinter)
{
    PrintCapture cutter;
    PrintCapture office;
    ASSERT_TRUE(server::addRawQueue("Norim_Printer", cutter.deviceUri(), "Norim Printer"));
    ASSERT_TRUE(server::addRawQueue("Station_Default", office.deviceUri()));
    ASSERT_TRUE(server::setDefault("Station_Default"));
    const auto cleanup = qScopeGuard([] { server::remove("Station_Default"); });
    QImage picture(37, 23, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(workDir.filePath("logo.bmp"), "BMP"));

    const Finished done = run({"picture", "logo.bmp"});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    ASSERT_TRUE(cutter.waitForJobs(1));
    EXPECT_EQ(cutter.jobs().front(), QByteArray("\x1D\x56\x01\x49", 4));
    ASSERT_TRUE(office.waitForJobs(1));
    EXPECT_TRUE(office.jobs().front().startsWith("%PDF"));

    // A file that cannot be loaded ends the run before anything is cut.
    const Finished bad = run({"picture", "missing.bmp"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("missing.bmp")) << bad.err.toStdString();
    EXPECT_EQ(cutter.jobs().size(), 1);
}

TEST_F(StationProcess, AutoRunsTheWholeSequenceAndSavesTheLog)
{
    PrintCapture capture;
    ASSERT_TRUE(server::addRawQueue("Norim_Printer", capture.deviceUri(), "Norim Printer"));
    const Finished done = run({"--demo", "--drawer", "1", "--repeat", "2", "--json", "auto"});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    const QStringList lines = done.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject result = QJsonDocument::fromJson(lines[1].toUtf8()).object()["result"].toObject();
    EXPECT_EQ(result["rfid"].toObject()["card"].toString(), "9A123456");
    EXPECT_EQ(result["ibutton"].toObject()["key"].toString().left(16), "0123456789ABCDEF");
    EXPECT_EQ(result["card"].toObject()["read"].toArray().size(), 3);
    EXPECT_EQ(result["drawer"].toInt(), 1);
    ASSERT_TRUE(capture.waitForJobs(2));
    EXPECT_EQ(capture.jobs()[1], QByteArray("\x1B\x43\x01\x00\x00", 5));
    // The log file holds both runs, as the window's does, each marked as a demo run.
    QFile log(workDir.filePath("自动测试.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray saved = log.readAll();
    EXPECT_EQ(saved.count("RFID"), 4);
    EXPECT_TRUE(saved.startsWith(" 演示模式: 未连接真实终端 \r\n ")) << saved.left(80).toStdString();
    EXPECT_EQ(saved.count(" 演示模式: 未连接真实终端 \r\n "), 2);
}

TEST_F(StationProcess, ASignalEndsTheWaitAndPrintsTheSummary)
{
    const struct
    {
        int signal;
        int exitCode;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        // Real time: the first swipe prompt waits 11 s.
        startTool({"--json", "--demo=silent", "--repeat", "3", "card"});
        process.setReadChannel(QProcess::StandardError);
        ASSERT_TRUE(process.waitForReadyRead(10000));
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        QElapsedTimer clock;
        clock.start();
        const Finished done = finish();
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(done.exitCode, c.exitCode);
        EXPECT_EQ(done.out, R"({"summary":{"passed":0,"failed":0,"interrupted":true}})"
                            "\n");
    }
}

// Loading the runner's libraries takes tens of milliseconds; a signal meanwhile is
// handled as in a wait, not by the system's default action.
TEST_F(StationProcess, ASignalInTheFirstMillisecondsIsHandledToo)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        startTool({"--demo=silent", "card"});
        const auto pid = static_cast<pid_t>(process.processId());
        // Sent as soon as kv3-test holds its signals, and while its libraries load: at
        // the latest 20 ms after the start.
        QElapsedTimer clock;
        clock.start();
        const QString status = QStringLiteral("/proc/%1/status").arg(pid);
        const auto held = [&] {
            QFile file(status);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.startsWith("SigBlk:"))
                    return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1) != 0;
            }
            return false;
        };
        while (!held() && clock.elapsed() < 20)
            QThread::usleep(200);
        ::kill(pid, signal);
        const Finished done = finish();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(done.exitCode, 128 + signal);
        EXPECT_EQ(done.out.trimmed(), "0 passed, 0 failed");
    }
}

// The signal comes as the log file's new text is put in place: the file is finished
// first, and no temporary file is left beside it.
TEST_F(StationProcess, ASignalDuringTheLogSaveLeavesNoTemporaryFile)
{
    PrintCapture capture;
    ASSERT_TRUE(server::addRawQueue("Norim_Printer", capture.deviceUri(), "Norim Printer"));
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir folder;
        // An earlier session's log, which the first save replaces (a new file would be
        // linked into place in one step, with no temporary name to leave behind).
        QFile earlier(folder.filePath("自动测试.txt"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier\r\n") > 0);
        earlier.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KV3_DEMO"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KV3_SIGNAL_AT_RENAME));
        env.insert(QStringLiteral("KV3_TEST_RENAME_TARGET"), QStringLiteral("/自动测试.txt"));
        env.insert(QStringLiteral("KV3_TEST_RENAME_SIGNAL"), QString::number(signal));
        // A preloaded library before the sanitizer's runtime is what this test means.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral(KV3_TEST_TOOL),
                      {"--time-scale", "0.05", "--demo", "--repeat", "3", "--json", "auto"});
        const Finished done = finish();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(done.exitCode, 128 + signal) << done.err.toStdString();
        const QStringList lines = done.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << done.out.toStdString(); // the run that saved, then the summary
        EXPECT_TRUE(QJsonDocument::fromJson(lines[0].toUtf8()).object()["passed"].toBool());
        EXPECT_EQ(lines[1], R"({"summary":{"passed":1,"failed":0,"interrupted":true}})");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"自动测试.txt"});
        QFile log(folder.filePath("自动测试.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(log.readAll().count("RFID"), 2); // the header and the result line
    }
}

TEST_F(StationProcess, ResultsThatCannotBeWrittenEndWithTheSystemsReason)
{
    const struct
    {
        const char* name;
        std::function<void(QProcess&)> setUp;
        const char* reason;
    } cases[] = {
        // (a run for the commands below to read)
        {"", [](QProcess&) {}, ""},
        {"full disk", [](QProcess& p) { p.setStandardOutputFile(QStringLiteral("/dev/full")); },
         "No space left on device"},
        {"closed output", [](QProcess& p) { p.setChildProcessModifier([] { ::close(STDOUT_FILENO); }); },
         "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess tool;
        c.setUp(tool);
        tool.setWorkingDirectory(workDir.path());
        tool.start(QStringLiteral(KV3_TEST_TOOL),
                   {"--time-scale", "0.05", "--demo", "--serial", "KV3-1", "--repeat", "3", "ibutton"});
        ASSERT_TRUE(tool.waitForFinished(60000));
        if (!*c.reason) {
            ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
            continue;
        }
        EXPECT_EQ(tool.exitCode(), 2);
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("cannot write the results: %1").arg(c.reason)))
            << err.toStdString();
        // The runs end with the first result that could not be written.
        EXPECT_EQ(err.count(QStringLiteral("读IButton信息")), 1) << err.toStdString();

        // The commands' output the same: history and an export to standard output.
        for (const QStringList& command :
             {QStringList{"history", "KV3-1"}, QStringList{"export", "--format", "jsonl"}}) {
            SCOPED_TRACE(command.join(u' ').toStdString());
            QProcess reader;
            c.setUp(reader);
            reader.setWorkingDirectory(workDir.path());
            reader.start(QStringLiteral(KV3_TEST_TOOL), command + QStringList{"--db", defaultDatabase()});
            ASSERT_TRUE(reader.waitForFinished(60000));
            EXPECT_EQ(reader.exitCode(), 2);
            const QString said = QString::fromUtf8(reader.readAllStandardError());
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.reason))) << said.toStdString();
        }
    }
}

// An export to a file system that fills up: exit 2 with the system's reason, and no
// half a file left. The file system is a small tmpfs of a mount namespace of the
// tool's own (unshare), so that nothing is mounted on the machine.
TEST_F(StationProcess, AnExportOnAFullFileSystemSaysWhyAndLeavesNoFile)
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"-rm", "mount", "-t", "tmpfs", "none", workDir.path()});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespace of our own (unshare -rm): "
                     << probe.readAllStandardError().toStdString();

    const Finished made =
        run({"--time-scale", "0.05", "--demo", "--serial", "KV3-1", "--repeat", "30", "ibutton"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString full = workDir.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(full));
    // The export (about 30 KB) fills the file system in its middle; what is left on it
    // is listed before it goes with the namespace.
    QProcess tool;
    tool.start(
        QStringLiteral("unshare"),
        {"-rm", "sh", "-c",
         R"(mount -t tmpfs -o size=4k none "$1" || exit 99; d=$1; shift; "$@"; s=$?; ls -A "$d"; exit $s)",
         "sh", full, QStringLiteral(KV3_TEST_TOOL), "export", "--format", "junit", "--db", defaultDatabase(),
         "-o", full + QStringLiteral("/runs.xml")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("runs.xml\": No space left on device"))) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), QString());
}

// An export to a pipe or a device that is already there is written into it: a file put
// in its place (as a regular file's export is) would replace the pipe or the device.
TEST_F(StationProcess, AnExportToAPipeWritesIntoThePipeAndLeavesItThere)
{
    const QString pipe = workDir.filePath(QStringLiteral("runs.pipe"));
    QProcess mkfifo;
    mkfifo.start(QStringLiteral("mkfifo"), {pipe});
    if (!mkfifo.waitForFinished(10000) || mkfifo.exitStatus() != QProcess::NormalExit ||
        mkfifo.exitCode() != 0)
        GTEST_SKIP() << "no mkfifo here";
    const Finished made =
        run({"--time-scale", "0.05", "--demo", "--serial", "KV3-1", "--repeat", "3", "rfid"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    QProcess reader;
    reader.start(QStringLiteral("cat"), {pipe});
    ASSERT_TRUE(reader.waitForStarted());
    QProcess tool;
    tool.setWorkingDirectory(workDir.path());
    tool.start(QStringLiteral(KV3_TEST_TOOL),
               {"export", "--format", "jsonl", "--db", defaultDatabase(), "-o", pipe});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(reader.readAllStandardOutput().count('\n'), 3);
    const QFileInfo after(pipe);
    EXPECT_TRUE(after.exists() && !after.isFile()) << "the pipe was replaced by a file";
}

// The log of every run reaches the printer before the process ends.
TEST_F(StationProcess, PrintLogHandsEachRunsLogToThePrinterBeforeItEnds)
{
    PrintCapture drawer;
    PrintCapture office;
    ASSERT_TRUE(server::addRawQueue("Norim_Printer", drawer.deviceUri(), "Norim Printer"));
    ASSERT_TRUE(server::addRawQueue("Station_Default", office.deviceUri()));
    ASSERT_TRUE(server::setDefault("Station_Default"));
    const auto cleanup = qScopeGuard([] { server::remove("Station_Default"); });

    const Finished done = run({"--demo", "--print-log", "--repeat", "2", "auto"});

    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    ASSERT_TRUE(office.waitForJobs(2));
    QFile log(workDir.filePath("自动测试.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray saved = log.readAll();
    EXPECT_EQ(office.jobs()[1], saved);
    EXPECT_EQ(office.jobs()[0].count("RFID"), 2);
    EXPECT_EQ(saved.count("RFID"), 4);
}

// A run that the station cannot finish (its log cannot be saved, no printer for it) is
// reported with what its steps found and why it ended; then the runner stops.
TEST_F(StationProcess, AnAutoRunEndedByTheStationIsReportedWithItsStepsAndTheReason)
{
    PrintCapture drawer;
    ASSERT_TRUE(server::addRawQueue("Norim_Printer", drawer.deviceUri(), "Norim Printer"));
    const struct
    {
        const char* name;
        QStringList args;
        std::function<void()> setUp;
        QString error;
    } cases[] = {
        {"log cannot be saved",
         {},
         [this] { ASSERT_TRUE(QDir(workDir.path()).mkdir("自动测试.txt")); },
         QStringLiteral("Cannot create file \"%1\". Is a directory.").arg(workDir.filePath("自动测试.txt"))},
        {"no default printer", {"--print-log"}, [] {}, "There is no default printer currently selected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(workDir.filePath("自动测试.txt")).removeRecursively();
        c.setUp();
        const Finished done = run(c.args + QStringList{"--demo", "--repeat", "3", "--json", "auto"});
        EXPECT_EQ(done.exitCode, 2);
        EXPECT_TRUE(done.err.contains("kv3-test: " + c.error)) << done.err.toStdString();
        const QStringList lines = done.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << done.out.toStdString();
        const QJsonObject run = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        EXPECT_FALSE(run["passed"].toBool());
        EXPECT_EQ(run["error"].toString(), c.error);
        EXPECT_EQ(run["reason"].toString(), c.error);
        const QJsonObject result = run["result"].toObject();
        EXPECT_EQ(result["rfid"].toObject()["card"].toString(), "9A123456");
        EXPECT_EQ(result["card"].toObject()["read"].toArray(), (QJsonArray{true, true, true}));
        EXPECT_EQ(lines[1], R"({"summary":{"passed":0,"failed":1,"interrupted":false}})");
    }
}

// The terminal a runner tests: --terminal when given, whatever the setting says; else
// the setting station/terminal; else the first one found. The demo terminal is the
// node "sim:kv3:1".
TEST_F(StationProcess, TheTerminalOptionWinsOverTheSetting)
{
    const struct
    {
        const char* name;
        const char* setting; // station/terminal, or none
        QStringList terminal;
        bool found;
    } cases[] = {
        {"option over a wrong setting", "nosuch-setting", {"--terminal", "sim:kv3:1"}, true},
        {"a wrong option over the right setting", "sim:kv3:1", {"--terminal", "nosuch-option"}, false},
        {"the setting without the option", "nosuch-setting", {}, false},
        {"neither", nullptr, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(workDir.filePath("config/kv3-bench")));
        QFile settings(workDir.filePath("config/kv3-bench/kv3-bench.conf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (c.setting)
            settings.write(QByteArray("[station]\nterminal=") + c.setting + '\n');
        settings.close();
        const Finished done = run(c.terminal + QStringList{"--demo", "--no-record", "--json", "ibutton"});
        EXPECT_EQ(done.err.contains(QStringLiteral("没有发现设备")), !c.found) << done.err.toStdString();
        EXPECT_EQ(done.exitCode, c.found ? 0 : 2) << done.err.toStdString();
    }
}

// Two stations in one folder: the first keeps the log; the second says at once who has it.
TEST_F(StationProcess, ASecondRunnerInTheSameFolderStopsAtOnceNamingTheFirst)
{
    startTool({"--demo=silent", "auto"}); // nine RFID prompts of 1.2 s: long enough
    process.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(process.waitForReadyRead(10000));
    const auto first = process.processId();

    QProcess second;
    second.setWorkingDirectory(workDir.path());
    QElapsedTimer clock;
    clock.start();
    second.start(QStringLiteral(KV3_TEST_TOOL), {"--demo", "--json", "auto"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(second.exitCode(), 2);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("It is in use by kv3-test-run (process %1).").arg(first)))
        << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardOutput()).contains("\"error\""));
    // Its run is kept as a station that was not ready, with the reason it said: the
    // unit was never tested.
    {
        auto store = kv3::RecordStore::open(defaultDatabase(), kv3::RecordStore::Access::Read);
        ASSERT_TRUE(store.ok()) << store.error().message.toStdString();
        QList<kv3::TestRun> runs;
        store.value()->forEachRun({}, kv3::RunOrder::OldestFirst, [&](const kv3::TestRun& run) {
            if (run.finished()) // the first's run is still going on
                runs.append(run);
            return true;
        });
        ASSERT_EQ(runs.size(), 1);
        EXPECT_EQ(runs[0].outcome, kv3::Outcome::NotReady);
        EXPECT_TRUE(
            runs[0].reason.contains(QStringLiteral("It is in use by kv3-test-run (process %1).").arg(first)))
            << runs[0].reason.toStdString();
    }

    ::kill(static_cast<pid_t>(first), SIGTERM);
    EXPECT_EQ(finish().exitCode, 143);
    EXPECT_FALSE(QFile::exists(workDir.filePath("自动测试.txt"))) << "the second runner wrote the log";
}

} // namespace

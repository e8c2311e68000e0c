// kv3-test as a script runs it: its lines, its JSON, its exit status, Ctrl+C.
#include "PrintCapture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

using kv3::test::PrintCapture;
namespace server = kv3::test::testServer;

struct Finished
{
    int exitCode = -1;
    QString out;
    QString err;
};

class StationProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workDir.isValid());
        server::remove(QStringLiteral("Norim_Printer"));
    }
    void TearDown() override { server::remove(QStringLiteral("Norim_Printer")); }

    void startTool(const QStringList& arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KV3_DEMO"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir.path());
        process.start(QStringLiteral(KV3_TEST_TOOL), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }
    Finished finish()
    {
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }
    // Time-outs at a twentieth: a full RFID test without a card takes half a second.
    Finished run(QStringList arguments)
    {
        arguments.prepend(QStringLiteral("0.05"));
        arguments.prepend(QStringLiteral("--time-scale"));
        startTool(arguments);
        return finish();
    }

    QTemporaryDir workDir;
    QProcess process;
};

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

TEST_F(StationProcess, RepeatedRunsPrintOneJsonObjectEach)
{
    const Finished done = run({"--demo", "--repeat", "5", "--json", "rfid"});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    const QStringList lines = done.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << done.out.toStdString();
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonObject run = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_EQ(run["test"].toString(), "rfid");
        EXPECT_TRUE(run["passed"].toBool());
        EXPECT_FALSE(run.contains("reason"));
        EXPECT_TRUE(QDateTime::fromString(run["start"].toString(), Qt::ISODateWithMs).isValid());
        EXPECT_GE(run["duration_ms"].toInteger(-1), 0);
        const QJsonObject result = run["result"].toObject();
        EXPECT_EQ(result["card"].toString(), "9A123456");
        EXPECT_EQ(result["number"].toInteger(), -1710082986);
        EXPECT_EQ(result["label"].toString(), "9A,12,34,56,\r\n-1710082986");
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
    };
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
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject result = QJsonDocument::fromJson(lines[1].toUtf8()).object()["result"].toObject();
    EXPECT_EQ(result["rfid"].toObject()["card"].toString(), "9A123456");
    EXPECT_EQ(result["ibutton"].toObject()["key"].toString().left(16), "0123456789ABCDEF");
    EXPECT_EQ(result["card"].toObject()["read"].toArray().size(), 3);
    EXPECT_EQ(result["drawer"].toInt(), 1);
    ASSERT_TRUE(capture.waitForJobs(2));
    EXPECT_EQ(capture.jobs()[1], QByteArray("\x1B\x43\x01\x00\x00", 5));
    // The log file holds both runs, as the window's does.
    QFile log(workDir.filePath("自动测试.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().count("RFID"), 4);
}

TEST_F(StationProcess, CtrlCEndsTheWaitAndPrintsTheSummary)
{
    // Real time: the first swipe prompt waits 11 s.
    startTool({"--demo=silent", "--repeat", "3", "card"});
    process.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(process.waitForReadyRead(10000));
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    QElapsedTimer clock;
    clock.start();
    const Finished done = finish();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(done.exitCode, 130);
    EXPECT_EQ(done.out.trimmed(), "0 passed, 0 failed");
}

} // namespace

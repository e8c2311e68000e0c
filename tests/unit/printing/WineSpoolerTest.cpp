// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows build's printing, end to end: kv3-test.exe under Wine prints through
// Wine's spooler, which hands its jobs to the private CUPS server, whose queue sends
// to the capture. CUPS has no queue names with spaces, so Wine lists the queue under
// its own name and the program finds "Norim Printer" by the comment, as on a PC whose
// printer was installed under another name.
//
// KV3_WINDOWS_BUILD names the Windows build (kv3-test.exe and its wine-run). Without
// one the test is skipped, unless KV3_REQUIRE_WINDOWS_BUILD is set.
#include "tests/fakes/PrintCapture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv3::test;

namespace {

const QString kQueue = QStringLiteral("Norim_Printer");

// A white pixel as a 24-bit BMP.
const QByteArray kWhitePixelBmp = QByteArray::fromHex("424d3a000000000000003600000028000000010000000100"
                                                      "0000010018000000000004000000130b0000130b00000000"
                                                      "000000000000ffffff00");

class WineSpooler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString build = qEnvironmentVariable("KV3_WINDOWS_BUILD");
        wineRun = QDir(build).filePath(QStringLiteral("wine-run"));
        program = QDir(build).filePath(QStringLiteral("kv3-test.exe"));
        if (build.isEmpty() || !QFileInfo::exists(wineRun) || !QFileInfo::exists(program)) {
            if (qEnvironmentVariableIsSet("KV3_REQUIRE_WINDOWS_BUILD"))
                FAIL() << "no Windows build in \"" << build.toStdString() << '"';
            GTEST_SKIP() << "no Windows build in \"" << build.toStdString() << '"';
        }
        ASSERT_FALSE(testServer::socketPath().isEmpty()) << "CUPS_SERVER names no test server";
        ASSERT_TRUE(testServer::addRawQueue(kQueue, capture.deviceUri(), QStringLiteral("Norim Printer")));
        ASSERT_TRUE(testServer::setDefault(kQueue));
        ASSERT_TRUE(work.isValid());
    }
    void TearDown() override { testServer::remove(kQueue); }

    // Runs kv3-test.exe with these arguments in the work folder; its exit code.
    int runUnderWine(const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(work.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(wineRun, QStringList{program} + arguments);
        // A new Wine prefix takes long on a busy machine; only a hang reaches this.
        if (!process.waitForFinished(180'000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "kv3-test.exe " << arguments.join(' ').toStdString() << " did not end";
            return -1;
        }
        output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString wineRun;
    QString program;
    QByteArray output;
    QTemporaryDir work;
    PrintCapture capture;
};

} // namespace

TEST_F(WineSpooler, DrawerAndCutCommandsReachThePrinterByteForByte)
{
    const struct
    {
        QStringList arguments;
        QByteArray bytes;
    } cases[] = {
        {{"drawer", "0"}, QByteArray::fromHex("1b43000000")},
        {{"drawer", "1"}, QByteArray::fromHex("1b43010000")},
        {{"cut", "full"}, QByteArray::fromHex("1d560149")},
        {{"cut", "half"}, QByteArray::fromHex("1d560048")},
    };
    QList<QByteArray> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(runUnderWine(c.arguments), 0) << c.arguments.join(' ').toStdString() << ":\n"
                                                << output.toStdString();
        expected << c.bytes;
        ASSERT_TRUE(capture.waitForJobs(expected.size())) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(capture.jobs(), expected);
}

TEST_F(WineSpooler, PictureIsCutThenPrintedThroughTheWindowsPrinter)
{
    QFile picture(QDir(work.path()).filePath(QStringLiteral("white.bmp")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(kWhitePixelBmp);
    picture.close();

    EXPECT_EQ(runUnderWine({"picture", "white.bmp"}), 0) << output.toStdString();

    // The cut goes raw; the page through Wine's own printer driver, which writes PostScript.
    ASSERT_TRUE(capture.waitForJobs(2));
    EXPECT_EQ(capture.jobs().at(0), QByteArray::fromHex("1d560149"));
    EXPECT_TRUE(capture.jobs().at(1).startsWith("%!PS")) << capture.jobs().at(1).left(64).toStdString();
}

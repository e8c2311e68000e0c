// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-hid frame prints the whole output report of each request, as the terminal gets it.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The frame, then zeros up to the 41 bytes of the default report length.
QString report(const QString& idAndFrame)
{
    const int bytes = static_cast<int>(idAndFrame.split(u' ').size());
    return idAndFrame + QStringLiteral(" 00").repeated(41 - bytes) + u'\n';
}

TEST(FrameCommand, PrintsEachFixedRequestAndTheDisplayExample)
{
    struct Case
    {
        QStringList arguments;
        QString out;
    };
    const Case cases[] = {
        {{"rfid"}, report("01 20 00 31 00 CE 03")},
        {{"ibutton"}, report("01 20 00 1A 00 E5 03")},
        {{"track1"}, report("01 20 00 1B 01 01 E4 03")},
        {{"track2"}, report("01 20 00 1B 01 02 E7 03")},
        {{"track3"}, report("01 20 00 1B 01 04 E1 03")},
        {{"display", ""}, report("01 20 00 1F 02 08 0C E6 03")},
        {{"display", QStringLiteral("欢迎光临")},
         report("02 20 00 1F 0C 08 1B 74 01 BB B6 D3 AD B9 E2 C1 D9 BA 03")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess tool;
        tool.start(KV3_HID_TOOL, QStringList{"frame"} + c.arguments);
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), c.out);
        EXPECT_EQ(tool.readAllStandardError(), "");
    }
}

TEST(FrameCommand, RefusesWhatItCannotFrameWithTheReasonAndTheUsage)
{
    const struct
    {
        QStringList arguments;
        const char* reason; // the first line on standard error; empty: the usage alone
    } cases[] = {
        {{}, ""},
        {{"track4"}, "kv3-hid: unknown request track4"},
        {{"display"}, "kv3-hid: display needs its TEXT"},
        {{"rfid", "--id8"}, "kv3-hid: --id8 needs a value"},
        {{"rfid", "--id8", "256"}, "kv3-hid: --id8 needs a number from 0 to 255"},
        {{"rfid", "--report-length", "0x10000"}, "kv3-hid: --report-length needs a number from 0 to 65535"},
        {{"rfid", "--id9", "1"}, "kv3-hid: unknown option --id9"},
        {{"rfid", "again"}, "kv3-hid: unknown argument again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess tool;
        tool.start(KV3_HID_TOOL, QStringList{"frame"} + c.arguments);
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 2);
        EXPECT_EQ(tool.readAllStandardOutput(), "");
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        const QString usage =
            QStringLiteral("Usage: kv3-hid frame rfid|ibutton|track1|track2|track3|display TEXT "
                           "[--report-length L] [--id8 N] [--id40 N]\n");
        EXPECT_EQ(err, *c.reason ? QString::fromUtf8(c.reason) + u'\n' + usage : usage);
    }
}

} // namespace

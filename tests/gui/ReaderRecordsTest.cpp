// SPDX-License-Identifier: GPL-3.0-or-later
// Each reader test from its button leaves its run in the records: the serial of the
// serial field, what the reader read, and how the test ended.
#include "ReaderFixture.h"
#include "base/Version.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace {

using hid::Answer;
using hid::Request;

class ReaderRecordsTest : public ReaderTest
{
};

TEST_F(ReaderRecordsTest, EachButtonLeavesItsRunWithTheSerialAndWhatWasRead)
{
    start(0.05);
    terminal->setAnswer(Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}));
    terminal->setAnswer(Request::Ibutton, Answer::data({0x01, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xBB}));
    terminal->setAnswer(Request::Track1, Answer::track("%B6011^TEST CARD^2512?"));
    terminal->setAnswer(Request::Track2, Answer::track(";6011000990139424=2512?"));
    terminal->setAnswer(Request::Track3, Answer::track(";011234567890123445=724?"));
    const Controls c = ui();
    serialField(*kv3)->setText(QStringLiteral("S-1"));
    c.btnRFIDRead->click();
    c.btnCardRead->click();
    c.btnIbuttonRead->click();
    c.cbbGuestType->setCurrentIndex(0);
    c.mmGuest->setPlainText(QStringLiteral("欢迎光临"));
    c.btnGuest->click();
    // A failing reader under the next unit's serial.
    serialField(*kv3)->setText(QStringLiteral("S-2"));
    terminal->setAnswer(Request::Ibutton, Answer::silent());
    c.btnIbuttonRead->click();

    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    const struct
    {
        const char* test;
        const char* serial;
        kv3::Outcome outcome;
        const char* measured; // the start of the step's measurements
    } expected[] = {
        {"rfid", "S-1", kv3::Outcome::Pass, "card=9A123456 number=-1710082986"},
        {"card", "S-1", kv3::Outcome::Pass,
         "track1=%B6011^TEST CARD^2512? track2=;6011000990139424=2512? track3=;011234567890123445=724?"},
        {"ibutton", "S-1", kv3::Outcome::Pass, "key=01A0B1C2D3E4F5BB"},
        {"display", "S-1", kv3::Outcome::Pass, "text=欢迎光临"},
        {"ibutton", "S-2", kv3::Outcome::Fail, "replies=0"},
    };
    ASSERT_EQ(runs.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const kv3::TestRun& run = runs[qsizetype(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(run.test, expected[i].test);
        EXPECT_EQ(run.serial, expected[i].serial);
        EXPECT_EQ(run.outcome, expected[i].outcome);
        EXPECT_EQ(run.version, kv3::softwareVersion());
        ASSERT_EQ(run.steps.size(), 1);
        EXPECT_EQ(run.steps[0].name, expected[i].test);
        EXPECT_TRUE(measurementsOf(run.steps[0]).startsWith(QString::fromUtf8(expected[i].measured)))
            << measurementsOf(run.steps[0]).toStdString();
    }
    EXPECT_EQ(runs.last().reason, "no reply");
}

} // namespace

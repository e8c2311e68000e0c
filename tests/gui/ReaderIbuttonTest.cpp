// SPDX-License-Identifier: GPL-3.0-or-later
// The iButton test from its button: one request before the display, and the label
// showing the dump of the last reply, as the report log has it.
#include "ReaderFixture.h"

#include <QLabel>
#include <QTextDocument>

namespace {

const std::vector<uint8_t> kIbuttonFrame = {0x20, 0x00, 0x1A, 0x00, 0xE5, 0x03};
constexpr double kWait = 5000, kReplyClose = 100;

class ReaderIbuttonTest : public ReaderTest
{
protected:
    QString labelAsMemoShowsIt() const { return ui().lblIbuttonID->text().replace("\r\n", "\n"); }
    // The newest entry's dump: the entry without its ReportID line.
    QString newestDump() const { return logEntries().at(0).section(u'\n', 1); }
};

TEST_F(ReaderIbuttonTest, AnAnswerClosesThePromptAndFillsTheLabel)
{
    start(0.1);
    const std::vector<uint8_t> key = {0x01, 0xAB, 0x3C, 0x00, 0x7F, 0xFE, 0x10, 0x22, 0x9D};
    terminal->setAnswer(hid::Request::Ibutton, hid::Answer::data(key));
    ui().btnIbuttonRead->click();

    EXPECT_EQ(receivedAfter(1), std::vector<std::vector<uint8_t>>{outputReport(1, kIbuttonFrame)});
    ASSERT_EQ(prompts->displays.size(), 1u);
    EXPECT_EQ(prompts->displays.at(0).shownText, "读IButton信息");
    EXPECT_EQ(prompts->displays.at(0).hiddenText, "读IButton信息");
    ASSERT_EQ(replyTimes.size(), 1u);
    expectClosedAfterReply(prompts->displays.at(0), replyTimes.at(0), kReplyClose, kWait);

    EXPECT_EQ(logEntries(), std::vector{logEntry(3, key, 64)});
    const QString label = ui().lblIbuttonID->text();
    EXPECT_TRUE(label.startsWith("01 AB 3C 00 7F FE 10 22 \r\n9D 00 "));
    EXPECT_EQ(label.count("\r\n"), 8);
    EXPECT_EQ(labelAsMemoShowsIt(), newestDump());
}

TEST_F(ReaderIbuttonTest, TwoAnswersInOneDisplayLeaveTheSecondInTheLabel)
{
    // Real time: the second answer must come within the first one's 100 ms.
    start(1.0);
    terminal->setAnswer(hid::Request::Ibutton, hid::Answer::data({0x11, 0x11}));
    const std::vector<uint8_t> second = {0x22, 0x22};
    // Sent while the first reply is being handled, so it follows it for certain.
    QObject::connect(ui().mmoLog->document(), &QTextDocument::contentsChanged, kv3.get(),
                     [&, sent = false]() mutable {
                         if (!std::exchange(sent, true))
                             terminal->sendReport({3, 0x22, 0x22});
                     });
    ui().btnIbuttonRead->click();

    ASSERT_EQ(prompts->displays.size(), 1u);
    ASSERT_EQ(replyTimes.size(), 2u);
    expectClosedAfterReply(prompts->displays.at(0), replyTimes.at(1), kReplyClose, kWait);
    EXPECT_EQ(logEntries(), (std::vector{logEntry(3, second, 64), logEntry(3, {0x11, 0x11}, 64)}));
    EXPECT_TRUE(ui().lblIbuttonID->text().startsWith("22 22 00 "));
    EXPECT_EQ(labelAsMemoShowsIt(), newestDump());
}

TEST_F(ReaderIbuttonTest, NoAnswerWaitsFiveSeconds)
{
    start(0.1);
    ui().lblIbuttonID->setText("earlier");
    ui().btnIbuttonRead->click();

    EXPECT_EQ(receivedAfter(1), std::vector<std::vector<uint8_t>>{outputReport(1, kIbuttonFrame)});
    ASSERT_EQ(prompts->displays.size(), 1u);
    expectFullWait(prompts->displays.at(0), kWait);
    EXPECT_EQ(ui().lblIbuttonID->text(), "XXXXXXXXXX");
    EXPECT_TRUE(logEntries().empty());
}

TEST_F(ReaderIbuttonTest, ReplyOnAnUndeclaredReportIdEmptiesTheLabelAndStillCloses)
{
    start(0.1);
    terminal->setAnswer(hid::Request::Ibutton, hid::Answer::data({0x01, 0x02}, 7));
    ui().btnIbuttonRead->click();

    ASSERT_EQ(replyTimes.size(), 1u);
    expectClosedAfterReply(prompts->displays.at(0), replyTimes.at(0), kReplyClose, kWait);
    EXPECT_EQ(ui().lblIbuttonID->text(), "");
    EXPECT_EQ(logEntries(), std::vector{logEntry(7, {}, 0)});
}

// A short report after a long one in the same display: the bytes it did not fill
// read as 0x00, not as what the long one left in the reading buffer.
TEST_F(ReaderIbuttonTest, ShortReplyDumpsZerosForTheMissingBytes)
{
    start(1.0);
    const std::vector<uint8_t> longReply(20, 0xCC);
    terminal->setAnswer(hid::Request::Ibutton, hid::Answer::data(longReply));
    QObject::connect(ui().mmoLog->document(), &QTextDocument::contentsChanged, kv3.get(),
                     [&, sent = false]() mutable {
                         if (!std::exchange(sent, true))
                             terminal->sendReport({3, 0xAA, 0xBB}, 3);
                     });
    ui().btnIbuttonRead->click();

    EXPECT_EQ(logEntries(), (std::vector{logEntry(3, {0xAA, 0xBB}, 64), logEntry(3, longReply, 64)}));
    EXPECT_EQ(labelAsMemoShowsIt(), newestDump());
}

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The RFID test from its button: when the request goes out, how each display ends,
// and what the label and the report log show.
#include "ReaderFixture.h"

#include <QLabel>

using namespace std::chrono_literals;

namespace {

const std::vector<uint8_t> kRfidFrame = {0x20, 0x00, 0x31, 0x00, 0xCE, 0x03};
constexpr double kScale = 0.25; // 1200 ms displays take 300 ms, the 100 ms close 25 ms
constexpr double kWait = 1200, kCardClose = 100, kFailureClose = 1;

class ReaderRfidTest : public ReaderTest
{
protected:
    // The reader answers the first n requests with answer and ignores the rest, so
    // that a reply to the request written just before the check-in cannot race it.
    void answerFirst(size_t n, hid::Answer answer)
    {
        terminal->setAnswer(hid::Request::Rfid, std::move(answer));
        kv3test::whenReceived(*terminal, n,
                              [this] { terminal->setAnswer(hid::Request::Rfid, hid::Answer::silent()); });
    }
};

TEST_F(ReaderRfidTest, CardOnTheReaderFromTheStart)
{
    start(kScale);
    answerFirst(1, hid::Answer::cardRead({0x9A, 0x12, 0x34, 0x56}));
    ui().btnRFIDRead->click();

    // The first display comes before any request and runs its time; the second waits
    // for the reply to the first request and closes shortly after it.
    ASSERT_EQ(prompts->displays.size(), 2u);
    const PromptDisplay& first = prompts->displays.at(0);
    const PromptDisplay& second = prompts->displays.at(1);
    EXPECT_EQ(first.shownText, "RFID请刷卡...");
    EXPECT_EQ(first.hiddenText, "RFID请刷卡...");
    expectFullWait(first, kWait);
    EXPECT_EQ(second.shownText, "RFID请刷卡...");
    EXPECT_EQ(second.hiddenText, "OK");
    ASSERT_EQ(replyTimes.size(), 1u);
    expectClosedAfterReply(second, replyTimes.at(0), kCardClose, kWait);

    EXPECT_EQ(receivedAfter(2), std::vector(2, outputReport(1, kRfidFrame)));

    QLabel* label = ui().lblRFID;
    EXPECT_EQ(label->text(), "9A,12,34,56,\r\n-1710082986");
    // CR LF shows as one line break: the label is as big as the same text with LF alone.
    QLabel lineFeedOnly(QStringLiteral("9A,12,34,56,\n-1710082986"));
    lineFeedOnly.setFont(label->font());
    EXPECT_EQ(label->sizeHint(), lineFeedOnly.sizeHint());
    EXPECT_GE(label->sizeHint().height(), 2 * label->fontMetrics().height());
    EXPECT_LT(label->sizeHint().height(), 3 * label->fontMetrics().height());

    const std::vector<uint8_t> data = {0x20, 0x00, 0x04, 0x9A, 0x12, 0x34, 0x56};
    EXPECT_EQ(logEntries(), std::vector{logEntry(3, data, 64)});
}

TEST_F(ReaderRfidTest, NoAnswerRunsNineFullDisplays)
{
    start(kScale);
    ui().lblRFID->setText("earlier");
    ui().btnRFIDRead->click();

    ASSERT_EQ(prompts->displays.size(), 9u);
    for (const PromptDisplay& display : prompts->displays) {
        EXPECT_EQ(display.shownText, "RFID请刷卡...");
        EXPECT_EQ(display.hiddenText, "RFID请刷卡...");
        expectFullWait(display, kWait);
    }
    EXPECT_EQ(receivedAfter(9), std::vector(9, outputReport(1, kRfidFrame)));
    EXPECT_EQ(ui().lblRFID->text(), "XXXXXXXXXX");
    EXPECT_TRUE(logEntries().empty());
}

TEST_F(ReaderRfidTest, FailureReplyEveryTimeClosesEachLaterDisplayAtOnce)
{
    start(kScale);
    // The ninth request is written after the last display: left unanswered.
    answerFirst(8, hid::Answer::cardFailure());
    ui().btnRFIDRead->click();

    ASSERT_EQ(prompts->displays.size(), 9u);
    expectFullWait(prompts->displays.at(0), kWait);
    ASSERT_EQ(replyTimes.size(), 8u);
    for (size_t i = 1; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(prompts->displays.at(i).hiddenText, "RFID请刷卡...");
        expectClosedAfterReply(prompts->displays.at(i), replyTimes.at(i - 1), kFailureClose, kWait);
    }
    EXPECT_EQ(receivedAfter(9), std::vector(9, outputReport(1, kRfidFrame)));
    EXPECT_EQ(ui().lblRFID->text(), "Fail");
    EXPECT_EQ(logEntries(), std::vector(8, logEntry(3, {0x20, 0x00, 0x05}, 64)));
}

TEST_F(ReaderRfidTest, CardNumberIsSignedThirtyTwoBits)
{
    struct Case
    {
        std::array<uint8_t, 4> card;
        const char* text;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, "FF,FF,FF,FF,\r\n-1"},
        {{0x80, 0x00, 0x00, 0x00}, "80,00,00,00,\r\n-2147483648"},
        {{0x7F, 0xFF, 0xFF, 0xFF}, "7F,FF,FF,FF,\r\n2147483647"},
    };
    start(kScale);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The reply to the second request may come during the check-in: the same text.
        terminal->setAnswer(hid::Request::Rfid, hid::Answer::cardRead(c.card));
        ui().btnRFIDRead->click();
        EXPECT_EQ(ui().lblRFID->text(), c.text);
    }
}

// A reply shorter than the bytes the handler reads: the missing ones read as 0x00.
TEST_F(ReaderRfidTest, ShortReplyReadsMissingBytesAsZero)
{
    start(kScale);
    // ID and four data bytes: the handler reads Data[1] to Data[6].
    answerFirst(1, hid::Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).withLength(5));
    ui().btnRFIDRead->click();
    EXPECT_EQ(ui().lblRFID->text(), "9A,00,00,00,\r\n-1711276032");
    EXPECT_EQ(logEntries(), std::vector{logEntry(3, {0x20, 0x00, 0x04, 0x9A}, 64)});
    receivedAfter(2);
}

} // namespace

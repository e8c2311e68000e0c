// SPDX-License-Identifier: GPL-3.0-or-later
// The magnetic stripe test from its button: three passes, one request and one display
// each, and which label a reply fills.
#include "LiteralText.h"
#include "ReaderFixture.h"
#include "sim/Kv3Descriptor.h"

#include <QLabel>

using namespace std::chrono_literals;

namespace {

constexpr double kScale = 0.05; // 11 s displays take 550 ms, the 1 s close 50 ms
constexpr double kWait = 11000, kTrackClose = 1000;

const std::vector<std::vector<uint8_t>> kTrackRequests = {
    outputReport(1, {0x20, 0x00, 0x1B, 0x01, 0x01, 0xE4, 0x03}),
    outputReport(1, {0x20, 0x00, 0x1B, 0x01, 0x02, 0xE7, 0x03}),
    outputReport(1, {0x20, 0x00, 0x1B, 0x01, 0x04, 0xE1, 0x03}),
};
const QString kFirstPrompt = QStringLiteral("磁条卡请刷卡...");
const QString kLaterPrompt = QStringLiteral("请再次刷卡...");

class ReaderCardTest : public ReaderTest
{
protected:
    // A terminal whose answers arrive in input report 3 of count data bytes.
    static std::unique_ptr<hid::SimulatedTerminal> terminalWithInputCount(uint16_t count)
    {
        auto simulated = std::make_unique<hid::SimulatedTerminal>();
        hid::TerminalLayout layout;
        layout.inputs = {{3, count}};
        simulated->setLayout(layout);
        return simulated;
    }

    QStringList labels() const
    {
        return {ui().lblCard1->text(), ui().lblCard2->text(), ui().lblCard3->text()};
    }

    void presetLabels() const
    {
        for (QLabel* label : {ui().lblCard1, ui().lblCard2, ui().lblCard3})
            label->setText("earlier");
    }

    void expectPromptTexts() const
    {
        ASSERT_EQ(prompts->displays.size(), 3u);
        EXPECT_EQ(prompts->displays.at(0).shownText, kFirstPrompt);
        EXPECT_EQ(prompts->displays.at(1).shownText, kLaterPrompt);
        EXPECT_EQ(prompts->displays.at(2).shownText, kLaterPrompt);
    }
};

const QStringList kNoResults = {"XXXXXXXXXX", "XXXXXXXXXX", "XXXXXXXXXX"};

TEST_F(ReaderCardTest, NobodySwipes)
{
    start(kScale);
    presetLabels();
    ui().btnCardRead->click();

    expectPromptTexts();
    for (const PromptDisplay& display : prompts->displays) {
        EXPECT_EQ(display.hiddenText, display.shownText);
        expectFullWait(display, kWait);
    }
    EXPECT_EQ(labels(), kNoResults);
    EXPECT_EQ(receivedAfter(3), kTrackRequests);
    EXPECT_EQ(kv3->cardPage().nCard, 2);
    EXPECT_TRUE(logEntries().empty());
}

TEST_F(ReaderCardTest, ReplyWhoseSecondByteIsEscapeOrZeroIsOnlyTraced)
{
    for (const uint8_t second : {uint8_t{0x1B}, uint8_t{0x00}}) {
        SCOPED_TRACE(second);
        start(kScale);
        const std::vector<uint8_t> data = {0x20, second, 0x31, 0x32};
        terminal->setAnswer(hid::Request::Track1, hid::Answer::data(data));
        ui().btnCardRead->click();

        expectPromptTexts();
        EXPECT_EQ(prompts->displays.at(0).hiddenText, kFirstPrompt);
        expectFullWait(prompts->displays.at(0), kWait);
        EXPECT_EQ(labels(), kNoResults);
        EXPECT_EQ(logEntries(), std::vector{logEntry(3, data, 64)});
    }
}

// The reply's bytes are the worked example: a leading blank, an inner 0x00 and
// trailing zeros, trimmed and blanked to ";12 3?".
TEST_F(ReaderCardTest, TrackTextNeedsAnInputCountOfThirtySeven)
{
    struct Case
    {
        uint16_t count;
        const char* text;
    };
    const Case cases[] = {{36, "Fail"}, {37, ";12 3?"}, {64, ";12 3?"}};
    const std::vector<uint8_t> data = {0x20, 0x3B, 0x31, 0x32, 0x00, 0x33, 0x3F};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        start(kScale, terminalWithInputCount(c.count));
        presetLabels();
        terminal->setAnswer(hid::Request::Track1, hid::Answer::data(data));
        ui().btnCardRead->click();

        expectPromptTexts();
        EXPECT_EQ(prompts->displays.at(0).hiddenText, "磁轨1读取...");
        ASSERT_EQ(replyTimes.size(), 1u);
        expectClosedAfterReply(prompts->displays.at(0), replyTimes.at(0), kTrackClose, kWait);
        expectFullWait(prompts->displays.at(1), kWait);
        expectFullWait(prompts->displays.at(2), kWait);
        EXPECT_EQ(labels(), (QStringList{c.text, "XXXXXXXXXX", "XXXXXXXXXX"}));
        EXPECT_EQ(logEntries(), std::vector{logEntry(3, data, c.count)});
        EXPECT_EQ(receivedAfter(3), kTrackRequests);
    }
}

// A track holding markup is shown as the characters the card holds.
TEST_F(ReaderCardTest, TrackTextWithMarkupIsShownAsItIs)
{
    start(kScale);
    const std::string track = "<b>B</b>&lt;<img src=\"Image/test.bmp\">";
    terminal->setAnswer(hid::Request::Track1, hid::Answer::track(track));
    ui().btnCardRead->click();

    EXPECT_EQ(ui().lblCard1->text(), QString::fromStdString(track));
    EXPECT_TRUE(showsLiterally(*ui().lblCard1));
}

// A reply that the reading takes in just after a display has closed is handled before
// the next pass begins (in the message processing after the display, or in the
// check-in after the last one), and fills the label of the pass that ended.
TEST_F(ReaderCardTest, ReplyAfterADisplayClosedFillsThePassThatEnded)
{
    for (const size_t pass : {size_t{0}, size_t{2}}) {
        SCOPED_TRACE(pass);
        start(kScale);
        prompts->onHide = [this, pass](size_t display) {
            if (display != pass)
                return;
            ASSERT_TRUE(terminal->sendReport({3, 0x20, 'A', 'B', 'C'}));
            // Held by the reading, not yet handled: the display's own loop has ended.
            ASSERT_TRUE(endpoint()->waitForHeldReport(5s));
        };
        ui().btnCardRead->click();

        expectPromptTexts();
        for (const PromptDisplay& display : prompts->displays)
            expectFullWait(display, kWait);
        QStringList expected = kNoResults;
        expected[static_cast<qsizetype>(pass)] = "ABC";
        EXPECT_EQ(labels(), expected);
        EXPECT_EQ(logEntries().size(), 1u);
        EXPECT_EQ(kv3->cardPage().nCard, 2);
    }
}

} // namespace

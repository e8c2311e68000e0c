// SPDX-License-Identifier: GPL-3.0-or-later
// The customer display test from its button: the one report it writes for the memo's
// first displayed line, and the memo cleared afterwards.
#include "ReaderFixture.h"
#include "forms/ErrorBox.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {

const std::vector<uint8_t> kEmptyTextFrame = {0x20, 0x00, 0x1F, 0x02, 0x08, 0x0C, 0xE6, 0x03};
const std::vector<uint8_t> kWelcomeGbk = {0xBB, 0xB6, 0xD3, 0xAD, 0xB9, 0xE2, 0xC1, 0xD9}; // 欢迎光临
const std::vector<uint8_t> kWelcomeFrame = {0x20, 0x00, 0x1F, 0x0C, 0x08, 0x1B, 0x74, 0x01, 0xBB,
                                            0xB6, 0xD3, 0xAD, 0xB9, 0xE2, 0xC1, 0xD9, 0xBA, 0x03};
const std::vector<uint8_t> kAbcFrame = {0x20, 0x00, 0x1F, 0x08, 0x08, 0x1B, 0x74,
                                        0x01, 0x61, 0x62, 0x63, 0x00, 0xEE, 0x03};

// The display frame of these GBK bytes, its checksum in closed form: the XOR of the
// bytes from the command to the fill byte, complemented when they are even in number.
std::vector<uint8_t> displayFrame(const std::vector<uint8_t>& text)
{
    std::vector<uint8_t> frame = {0x20, 0x00, 0x1F, 0x00, 0x08, 0x1B, 0x74, 0x01};
    frame.insert(frame.end(), text.begin(), text.end());
    if (text.size() % 2)
        frame.push_back(0x00);
    frame[3] = static_cast<uint8_t>(frame.size() + 2 - 6);
    uint8_t sum = 0;
    for (size_t i = 2; i < frame.size(); ++i)
        sum ^= frame[i];
    frame.push_back((frame.size() - 2) % 2 ? sum : static_cast<uint8_t>(~sum));
    frame.push_back(0x03);
    return frame;
}

// GBK of the first chars characters of 欢迎光临 repeated.
std::vector<uint8_t> welcomeGbk(size_t chars)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < chars; ++i)
        bytes.insert(bytes.end(), kWelcomeGbk.begin() + 2 * (i % 4), kWelcomeGbk.begin() + 2 * (i % 4) + 2);
    return bytes;
}

class ReaderDisplayTest : public ReaderTest
{
protected:
    // The memo lays its text out at its real width only in a shown window.
    void startShown()
    {
        start(1.0);
        kv3->show();
        ui().btnShowGuest->click();
    }

    QPlainTextEdit* memo() const { return ui().mmGuest; }
};

TEST_F(ReaderDisplayTest, NoTypeChosenAsksForOneAndSendsNothing)
{
    startShown();
    ASSERT_EQ(ui().cbbGuestType->currentIndex(), -1);
    ui().btnGuest->click();
    ASSERT_EQ(messageBoxes.size(), 1u);
    EXPECT_EQ(messageBoxes.at(0).caption, kv3::applicationTitle());
    EXPECT_EQ(messageBoxes.at(0).text, "请选择客显型号");
    EXPECT_EQ(memo()->toPlainText(), "欢迎光临");

    // What the terminal gets first is the report of the next press.
    ui().cbbGuestType->setCurrentIndex(0);
    ui().btnGuest->click();
    EXPECT_EQ(receivedAfter(1).at(0), outputReport(2, kWelcomeFrame));
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(ReaderDisplayTest, SendsTheFirstLineOfTheMemoAndClearsIt)
{
    struct Case
    {
        const char* name;
        QString memo;
        std::vector<uint8_t> report;
    };
    const QString fifteenChars = QStringLiteral("欢迎光临欢迎光临欢迎光临欢迎光");
    const Case cases[] = {
        {"welcome", QStringLiteral("欢迎光临"), outputReport(2, kWelcomeFrame)},
        {"odd byte count", "abc", outputReport(2, kAbcFrame)},
        {"empty", "", outputReport(1, kEmptyTextFrame)},
        {"blanks and tabs", " \t  \t", outputReport(1, kEmptyTextFrame)},
        {"several lines", QStringLiteral("abc\n欢迎光临\nxyz"), outputReport(2, kAbcFrame)},
        {"empty first line", "\nabc", outputReport(1, kEmptyTextFrame)},
        {"thirty bytes fill the report", fifteenChars, outputReport(2, displayFrame(welcomeGbk(15)))},
    };
    startShown();
    ui().cbbGuestType->setCurrentIndex(0);
    // The long rows must not wrap: here the frame alone is the point.
    memo()->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        memo()->setPlainText(c.memo);
        ui().btnGuest->click();
        EXPECT_EQ(receivedAfter(i + 1).at(i), c.report);
        EXPECT_EQ(memo()->toPlainText(), "");
    }
    // Thirty bytes of text make a frame of exactly 40 bytes: it ends at the report's
    // last byte, cut nowhere.
    const std::vector<uint8_t> full = receivedAfter(std::size(cases)).back();
    EXPECT_EQ(full.size(), 41u);
    EXPECT_EQ(full.back(), 0x03);
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_TRUE(logEntries().empty());
}

TEST_F(ReaderDisplayTest, TextLongerThanTheReportIsCutAtACharacterBoundary)
{
    startShown();
    ui().cbbGuestType->setCurrentIndex(0);
    memo()->setLineWrapMode(QPlainTextEdit::NoWrap);
    // One byte, then double-byte characters: a cut at byte 30 would halve one.
    memo()->setPlainText(QStringLiteral("a") + QStringLiteral("欢迎光临").repeated(10));
    ui().btnGuest->click();

    std::vector<uint8_t> text = {'a'};
    const std::vector<uint8_t> fourteen = welcomeGbk(14);
    text.insert(text.end(), fourteen.begin(), fourteen.end());
    const std::vector<uint8_t> report = receivedAfter(1).at(0);
    EXPECT_EQ(report, outputReport(2, displayFrame(text)));
    EXPECT_EQ(report.back(), 0x03);
}

TEST_F(ReaderDisplayTest, WrappedTextSendsItsFirstDisplayedLine)
{
    startShown();
    ui().cbbGuestType->setCurrentIndex(0);
    const QString text = QStringLiteral("欢迎光临").repeated(3);
    memo()->setPlainText(text);
    QCoreApplication::processEvents();
    // The memo's own layout of its first paragraph.
    const QTextLayout* layout = memo()->document()->firstBlock().layout();
    ASSERT_GE(layout->lineCount(), 2);
    const int firstLine = layout->lineAt(0).textLength();
    ASSERT_GT(firstLine, 0);
    ASSERT_LT(firstLine, text.size());

    ui().btnGuest->click();
    EXPECT_EQ(receivedAfter(1).at(0),
              outputReport(2, displayFrame(welcomeGbk(static_cast<size_t>(firstLine)))));
    EXPECT_EQ(memo()->toPlainText(), "");
}

} // namespace

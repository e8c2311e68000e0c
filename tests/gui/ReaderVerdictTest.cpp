// SPDX-License-Identifier: GPL-3.0-or-later
// Each test button's verdict on its page, and what a single test's prompt
// keeps: no stop in it, Escape ignored.
#include "ReaderFixture.h"
#include "forms/VerdictBand.h"

#include <QLabel>
#include <QTest>

namespace {

class ReaderVerdictTest : public ReaderTest
{
protected:
    QLabel* verdict() const { return &kv3->verdictBand(); }
    // The verdict the button's test leaves, and whether one showed while it ran.
    QString verdictOf(QAbstractButton* button)
    {
        bool shownDuring = false;
        prompts->onHide = [&](size_t) { shownDuring = shownDuring || !verdict()->isHidden(); };
        button->click();
        prompts->onHide = {};
        EXPECT_FALSE(shownDuring) << button->objectName().toStdString();
        return !verdict()->isHidden() ? verdict()->text() : QStringLiteral("<none>");
    }
};

TEST_F(ReaderVerdictTest, EveryTestButtonLeavesItsVerdict)
{
    start(0.02);
    using hid::Answer;
    using hid::Request;
    EXPECT_EQ(verdict()->text(), QString());
    EXPECT_TRUE(verdict()->isHidden());

    terminal->setAnswer(Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}));
    EXPECT_EQ(verdictOf(ui().btnRFIDRead), QStringLiteral("通过"));
    terminal->setAnswer(Request::Rfid, Answer::cardFailure());
    EXPECT_EQ(verdictOf(ui().btnRFIDRead), QStringLiteral("失败：RFID"));

    terminal->setAnswer(Request::Ibutton, Answer::data({0x01, 0x02}));
    EXPECT_EQ(verdictOf(ui().btnIbuttonRead), QStringLiteral("通过"));
    terminal->setAnswer(Request::Ibutton, Answer::silent());
    EXPECT_EQ(verdictOf(ui().btnIbuttonRead), QStringLiteral("失败：Ibutton"));

    terminal->setAnswer(Request::Track1, Answer::track("%B1^A^2?"));
    terminal->setAnswer(Request::Track2, Answer::track(";1=2?"));
    terminal->setAnswer(Request::Track3, Answer::silent());
    EXPECT_EQ(verdictOf(ui().btnCardRead), QStringLiteral("失败：磁轨3"));

    ui().cbbGuestType->setCurrentIndex(0);
    EXPECT_EQ(verdictOf(ui().btnGuest), QStringLiteral("通过"));

    // An error fails the test at its page, and is shown as before.
    start(0.02, std::make_unique<hid::SimulatedTerminal>(false)); // no terminal
    ui().cbbGuestType->setCurrentIndex(0);
    EXPECT_EQ(verdictOf(ui().btnGuest), QStringLiteral("失败：客显"));
    EXPECT_EQ(verdictOf(ui().btnRFIDRead), QStringLiteral("失败：RFID"));
    EXPECT_EQ(errorBoxes.size(), 2u);
}

TEST_F(ReaderVerdictTest, ASingleTestsPromptOffersNoStopAndIgnoresEscape)
{
    start(0.02);
    terminal->setAnswer(hid::Request::Ibutton, hid::Answer::silent());
    bool offered = true;
    QTimer::singleShot(std::chrono::milliseconds(10), prompt, [&] {
        offered = prompt->stopOffered();
        QTest::keyClick(prompt, Qt::Key_Escape);
    });
    ui().btnIbuttonRead->click();
    EXPECT_FALSE(offered);
    ASSERT_EQ(prompts->displays.size(), 1u);
    expectFullWait(prompts->displays.front(), 5000);
}

} // namespace

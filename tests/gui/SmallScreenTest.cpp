// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a 1280 x 1024 screen at scale 2 (640 x 512 device-independent pixels):
// revealing the report log keeps the whole window on its screen, the prompt with its
// text and its 停止 fits the screen, and the verdict finds its room on every page.
#include "GuiTestSupport.h"
#include "VerdictRoomCheck.h"
#include "forms/Message.h"
#include "procedures/TimeScale.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

class SmallScreenTest : public GuiTest
{
};

TEST_F(SmallScreenTest, RevealingTheLogKeepsTheWholeWindowOnItsScreen)
{
    const auto kv3 = makeMainWindow(kv3::screenDpi());
    kv3->show();
    const QRect screen = kv3->screen()->availableGeometry();
    ASSERT_EQ(screen.width(), 640) << "the test's screen: 1280 px at scale 2";
    EXPECT_TRUE(screen.contains(kv3->frameGeometry()));

    kv3->showReportLog();

    const Controls ui = controlsOf(*kv3);
    EXPECT_TRUE(screen.contains(kv3->frameGeometry()))
        << kv3->frameGeometry().x() << "," << kv3->frameGeometry().width();
    EXPECT_TRUE(ui.GroupBox1->isVisible());
    EXPECT_LE(ui.GroupBox1->geometry().right(), kv3->width());
    EXPECT_GT(ui.mmoLog->width(), 0);
    EXPECT_LE(ui.mmoLog->geometry().right(), ui.GroupBox1->width());
    EXPECT_EQ(kv3->minimumSize(), kv3->maximumSize());
}

// The prompt at 96 dpi is 696 px wide, more than the screen's 640.
TEST_F(SmallScreenTest, ThePromptItsTextAndItsStopFitTheScreen)
{
    const auto kv3 = makeMainWindow(kv3::screenDpi());
    kv3->show();
    TfrmMessage& prompt = kv3->prompt();
    const QRect screen = kv3->screen()->availableGeometry();
    ASSERT_GT(kv3::DesignScale(kv3::screenDpi()).px(797), screen.width());
    kv3::setTimeScale(0.01);
    prompt.offerStop([] {});
    QRect frame, stop;
    bool textFits = false;
    QTimer::singleShot(10, &prompt, [&] {
        frame = prompt.frameGeometry();
        const auto* button = prompt.findChild<QPushButton*>(QStringLiteral("btnStop"));
        stop = QRect(button->mapTo(&prompt, QPoint(0, 0)), button->size());
        const auto* label = prompt.findChild<QLabel*>(QStringLiteral("lblMessage"));
        textFits = label->width() == prompt.width() &&
                   label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
    });
    prompt.ask(QStringLiteral("磁条卡请刷卡..."), std::chrono::milliseconds(11000));
    prompt.wait();
    kv3::setTimeScale(1.0);

    EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.width();
    EXPECT_TRUE(QRect(QPoint(0, 0), frame.size()).contains(stop)) << stop.x() << "," << stop.width();
    EXPECT_TRUE(textFits);
    // Where the screen has room the prompt keeps its designed size.
    EXPECT_EQ(frame.height(), kv3::DesignScale(kv3::screenDpi()).px(226));
}

TEST_F(SmallScreenTest, TheVerdictStandsInFreeRoomOnEveryPageAndTheClientAreaKeepsItsSize)
{
    const auto kv3 = makeMainWindow(kv3::screenDpi());
    expectTheVerdictInFreeRoomOnEveryPage(*kv3, kv3::screenDpi());
}

} // namespace

// The window on a 1280 x 1024 screen at scale 2 (640 x 512 device-independent pixels):
// revealing the report log keeps the whole window on its screen.
#include "GuiTestSupport.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QScreen>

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

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Both windows are designed at 110 dpi and scaled at creation: at 110 every control has
// its design place, size and character height; at 96 each figure is 96/110 of it,
// rounded to nearest on its own.
#include "GuiTestSupport.h"
#include "forms/MainFormUi.h"
#include "forms/Message.h"

#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Controls with a fixed box. font 0: the control sets no font of its own.
struct Boxed
{
    const char* name;
    int left, top, width, height, font;
};

const Boxed kMainBoxes[] = {
    {"pgcForm", 0, 52, 670, 425, 11},        {"btnShowRFID", 15, 0, 86, 50, 21},
    {"btnShowCard", 107, 0, 86, 50, 21},     {"btnShowPrintf", 199, 0, 86, 50, 21},
    {"btnShowIbutton", 291, 0, 86, 50, 21},  {"btnShowGuest", 383, 0, 86, 50, 21},
    {"btnShowDrawer", 475, 0, 86, 50, 21},   {"btnShowAuto", 567, 0, 86, 50, 21},
    {"GroupBox1", 672, 3, 257, 470, 0},      {"mmoLog", 4, 23, 250, 443, 14},
    {"btnRFIDRead", 3, 296, 649, 41, 0},     {"btnCardRead", 5, 304, 649, 41, 0},
    {"Panel4", 48, 24, 289, 353, 0},         {"Image", -2, -2, 289, 353, 0},
    {"cbbPrintImage", 375, 56, 257, 36, 23}, {"cbbPrintXBn", 375, 112, 257, 36, 23},
    {"rbPrintAll", 408, 184, 81, 33, 21},    {"rbPrintHalf", 541, 188, 100, 24, 21},
    {"btnPrint", 408, 248, 193, 41, 0},      {"btnIbuttonRead", 3, 280, 651, 41, 0},
    {"cbbGuestType", 168, 42, 297, 36, 23},  {"mmGuest", 24, 136, 601, 89, 64},
    {"btnGuest", 3, 272, 648, 41, 0},        {"rbDrawer0", 24, 80, 281, 65, 64},
    {"rbDrawer1", 363, 80, 262, 65, 64},     {"btnDrawer", 3, 232, 651, 41, 0},
    {"mmoAutoLog", 1, 6, 281, 337, 14},      {"btnAutoStart", 19, 349, 105, 41, 0},
    {"btnAutoStop", 150, 349, 105, 41, 0},   {"Panel1", 293, 3, 366, 89, 18},
    {"Panel2", 293, 88, 366, 89, 18},        {"Panel3", 293, 169, 366, 224, 18},
    {"btnAutoRFID", 264, 52, 33, 25, 14},    {"btnAutoIbutton", 264, 48, 33, 25, 14},
    {"btnAutoCard", 264, 188, 33, 25, 14},
};

// Labels fit their text: only their place and character height are designed.
struct Placed
{
    const char* name;
    const char* text;
    int left, top, font;
    bool bold = false;
};

const Placed kMainLabels[] = {
    {"Label1", "卡号：", 16, 72, 28},
    {"lblRFID", "XXXXXXXXXX", 106, 72, 23},
    {"lblts2cg1", "磁轨1：", 19, 40, 28},
    {"lblts2cg2", "磁轨2：", 19, 128, 28},
    {"lblts2cg3", "磁轨3：", 19, 208, 28},
    {"lblCard1", "XXXXXXXXXX", 124, 40, 21},
    {"lblCard2", "XXXXXXXXXX", 124, 128, 21},
    {"lblCard3", "XXXXXXXXXX", 124, 208, 21},
    {"Label3", "ID:", 27, 64, 28},
    {"lblIbuttonID", "XXXXXXXXXX", 88, 64, 28},
    {"Label4", "客显型号：", 14, 40, 28},
    {"Label2", "RFID:", 16, 8, 18},
    {"Label5", "成功：", 16, 52, 18},
    {"Label6", "失败：", 152, 52, 18},
    {"lblRFIDOK", "0", 76, 52, 18},
    {"lblRFIDFail", "0", 212, 52, 18},
    {"lblAutoRFID", "XXXXXXX", 80, 8, 14},
    {"Label7", "Ibutton:", 16, 8, 18},
    {"Label8", "成功：", 16, 48, 18},
    {"Label9", "失败：", 152, 48, 18},
    {"lblIbuttonOK", "0", 76, 48, 18},
    {"lblIbuttonFail", "0", 212, 48, 18},
    {"lblAutoIbutton", "XXXXXXX", 96, 8, 14},
    {"Label10", "磁卡", 16, 16, 21, true},
    {"Label11", "磁轨1：", 16, 55, 16},
    {"Label12", "磁轨2：", 16, 104, 16},
    {"Label13", "磁轨3：", 16, 153, 16},
    {"Label14", "成功：", 16, 188, 18},
    {"Label15", "失败：", 152, 188, 18},
    {"lblCardOK", "0", 76, 188, 18},
    {"lblCardFail", "0", 212, 188, 18},
    {"lblAutoCard1", "XXXXXXX", 79, 52, 14},
    {"lblAutoCard2", "XXXXXXX", 79, 104, 14},
    {"lblAutoCard3", "XXXXXXX", 79, 153, 14},
};

// Buttons and labels without a font of their own take their page's.
constexpr int kPageFont = 28;

class ScaleTest : public GuiTest, public ::testing::WithParamInterface<double>
{
protected:
    int px(int design) const { return static_cast<int>(std::lround(design * GetParam() / 110.0)); }
};

TEST_P(ScaleTest, MainWindowControlsHaveTheirScaledBoxesAndFonts)
{
    const auto kv3 = makeMainWindow(GetParam());
    EXPECT_EQ(kv3->size(), QSize(px(670), px(477)));
    EXPECT_EQ(kv3->font().family(), "Tahoma");
    EXPECT_EQ(kv3->font().pixelSize(), px(12));
    // The family is really there, not just asked for.
    EXPECT_EQ(QFontInfo(kv3->font()).family(), "Tahoma");
    EXPECT_TRUE(QFontInfo(controlsOf(*kv3).Label10->font()).bold());

    for (const Boxed& b : kMainBoxes) {
        SCOPED_TRACE(b.name);
        const QWidget* widget = control<QWidget>(*kv3, b.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), QRect(px(b.left), px(b.top), px(b.width), px(b.height)));
        const bool onPage = widget->parentWidget() != kv3.get() && b.name != std::string("mmoLog");
        const int font = b.font ? b.font : onPage ? kPageFont : 12;
        EXPECT_EQ(widget->font().pixelSize(), px(font));
        EXPECT_EQ(widget->font().family(), "Tahoma");
    }
    for (const Placed& l : kMainLabels) {
        SCOPED_TRACE(l.name);
        const QLabel* label = control<QLabel>(*kv3, l.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        EXPECT_EQ(label->pos(), QPoint(px(l.left), px(l.top)));
        EXPECT_EQ(label->size(), label->sizeHint());
        EXPECT_EQ(label->font().pixelSize(), px(l.font));
        EXPECT_EQ(label->font().bold(), l.bold);
    }
    EXPECT_EQ(controlsOf(*kv3).pgcForm->tabBar()->font().pixelSize(), px(11));
    for (int i = 0; i < controlsOf(*kv3).pgcForm->count(); ++i)
        EXPECT_EQ(controlsOf(*kv3).pgcForm->widget(i)->font().pixelSize(), px(kPageFont));

    kv3->showReportLog();
    // On the tests' 1280-pixel screen the widest scale leaves the log what room there is.
    const int room = kv3->screen()->availableGeometry().width();
    EXPECT_EQ(kv3->size(), QSize(std::min(px(929), room), px(477)));
}

TEST_P(ScaleTest, PromptWindowHasItsScaledBoxAndFont)
{
    TfrmMessage prompt(nullptr, GetParam());
    EXPECT_EQ(prompt.size(), QSize(px(797), px(226)));
    EXPECT_EQ(prompt.findChild<QLabel*>("lblMessage")->geometry(), QRect(0, px(48), px(797), px(178)));
    // The main window's own prompt, scaled once, with the main window.
    const auto kv3 = makeMainWindow(GetParam());
    EXPECT_EQ(kv3->prompt().size(), QSize(px(797), px(226)));
    EXPECT_EQ(kv3->prompt().findChild<QLabel*>("lblMessage")->geometry(), QRect(0, px(48), px(797), px(178)));
    EXPECT_EQ(kv3->prompt().findChild<QWidget*>("btnStop")->geometry(),
              QRect(px(684), px(4), px(105), px(41)));
    EXPECT_EQ(prompt.findChild<QLabel*>("lblMessage")->font().pixelSize(), px(110));
    EXPECT_EQ(prompt.findChild<QLabel*>("lblMessage")->font().family(), "Tahoma");
}

// Every text a prompt shows, on one line within the window, in type as large as fits.
TEST_P(ScaleTest, EveryPromptTextFitsTheWindow)
{
    TfrmMessage prompt(nullptr, GetParam());
    const QLabel* message = prompt.findChild<QLabel*>("lblMessage");
    for (const char* text : {"RFID请刷卡...", "OK", "磁条卡请刷卡...", "请再次刷卡...", "磁轨1读取...",
                             "磁轨2读取...", "磁轨3读取...", "读IButton信息"}) {
        SCOPED_TRACE(text);
        prompt.ask(QString::fromUtf8(text), std::chrono::milliseconds(1000));
        EXPECT_EQ(message->text(), QString::fromUtf8(text));
        EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()), message->width());
        EXPECT_GE(message->font().pixelSize(), px(110) * 3 / 4); // still very large type
        EXPECT_LE(message->font().pixelSize(), px(110));
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaleTest, ::testing::Values(110.0, 96.0, 165.0), // 165: 150 % of the design
                         [](const auto& info) { return "at" + std::to_string(int(info.param)); });

} // namespace

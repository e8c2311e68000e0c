// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as start-up leaves it, page switching, and the start-up error path.
#include "EmptyBackend.h"
#include "GuiTestSupport.h"
#include "LiteralText.h"
#include "VerdictRoomCheck.h"
#include "base/Version.h"
#include "forms/AboutBox.h"
#include "forms/ErrorBox.h"
#include "forms/LabelText.h"
#include "forms/MainFormUi.h"
#include "forms/Message.h"
#include "forms/SerialBar.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

namespace {

class ShellTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        kv3 = makeMainWindow();
    }

    QTabWidget* pages() const { return controlsOf(*kv3).pgcForm; }

    std::vector<int> visibleTabs() const
    {
        std::vector<int> visible;
        for (int i = 0; i < pages()->count(); ++i) {
            if (pages()->isTabVisible(i))
                visible.push_back(i);
        }
        return visible;
    }

    void expectOnlyPage(int index, const QString& pageName, const QString& caption) const
    {
        EXPECT_EQ(visibleTabs(), std::vector<int>{index});
        EXPECT_EQ(pages()->currentIndex(), index);
        EXPECT_EQ(pages()->currentWidget()->objectName(), pageName);
        EXPECT_EQ(pages()->tabText(index), caption);
    }

    std::unique_ptr<TKV3> kv3;
};

TEST_F(ShellTest, StartsWithTheAutomaticPageAloneAndTheLogHidden)
{
    expectOnlyPage(6, "tsAutoTest", "自动测试");
    EXPECT_TRUE(controlsOf(*kv3).GroupBox1->isHidden());
    EXPECT_EQ(kv3->size(), QSize(670, 477));
    EXPECT_EQ(kv3->windowTitle(), "KV3测试工具");
    EXPECT_TRUE(errorBoxes.empty());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((kv3->geometry().center() - screenCentre).manhattanLength(), 1);

    kv3->show();
    EXPECT_FALSE(controlsOf(*kv3).GroupBox1->isVisible());
    EXPECT_TRUE(controlsOf(*kv3).tsAutoTest->isVisible());
}

TEST_F(ShellTest, F1ShowsTheAboutBoxWithTheVersionTheBuildAndTheLicence)
{
    kv3->show();
    QApplication::setActiveWindow(kv3.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(kv3.get()));
    QString text, details;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            details = box->informativeText();
            box->accept();
        }
    });
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : kv3.get(), Qt::Key_F1);
    EXPECT_TRUE(text.contains(kv3::softwareVersion())) << text.toStdString();
    EXPECT_TRUE(details.contains(kv3::buildDescription())) << details.toStdString();
    EXPECT_TRUE(details.contains("GPL-3.0-or-later")) << details.toStdString();
}

TEST_F(ShellTest, WindowIsFixedWithMinimizeButNoMaximize)
{
    EXPECT_EQ(kv3->minimumSize(), kv3->maximumSize());
    const Qt::WindowFlags flags = kv3->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
}

TEST_F(ShellTest, EveryPageButtonShowsItsPageAsTheOnlyTab)
{
    struct Case
    {
        const char* button;
        int index;
        const char* page;
        const char* caption;
    };
    const Case cases[] = {
        {"btnShowRFID", 0, "tsRFID", "RFID"},         {"btnShowCard", 1, "tsCard", "磁卡"},
        {"btnShowPrintf", 2, "tsPrint", "打印"},      {"btnShowIbutton", 3, "tsIbutton", "Ibutton"},
        {"btnShowGuest", 4, "tsGuest", "客显"},       {"btnShowDrawer", 5, "tsDrawer", "钱箱"},
        {"btnShowAuto", 6, "tsAutoTest", "自动测试"},
    };
    kv3->show();
    // Each button twice in a row: pressing the button of the page shown changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = control<QPushButton>(*kv3, c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("Tag").toInt(), c.index);
        for (int press = 0; press < 2; ++press) {
            button->click();
            expectOnlyPage(c.index, c.page, c.caption);
            EXPECT_TRUE(pages()->widget(c.index)->isVisible());
        }
    }
    EXPECT_TRUE(errorBoxes.empty());
}

// The tab bar's own inputs, each as the operator makes it: keys go to the widget that
// has the focus, the wheel to the tab bar under the pointer.
struct TabInput
{
    const char* name;
    std::function<void(QTabBar*)> send;
};

// A key as the keyboard gives it: to the focus window, and there to its focus widget.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
}

void wheelOver(QTabBar* tabBar, int angle)
{
    const QPointF at = tabBar->tabRect(tabBar->currentIndex()).center();
    QWheelEvent wheel(at, tabBar->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabBar, &wheel);
}

const TabInput kTabInputs[] = {
    {"Right", [](QTabBar*) { press(Qt::Key_Right); }},
    {"Left", [](QTabBar*) { press(Qt::Key_Left); }},
    {"Down", [](QTabBar*) { press(Qt::Key_Down); }},
    {"Up", [](QTabBar*) { press(Qt::Key_Up); }},
    {"Ctrl+Tab", [](QTabBar*) { press(Qt::Key_Tab, Qt::ControlModifier); }},
    {"Ctrl+Shift+Tab", [](QTabBar*) { press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
    {"Ctrl+PageDown", [](QTabBar*) { press(Qt::Key_PageDown, Qt::ControlModifier); }},
    {"Ctrl+PageUp", [](QTabBar*) { press(Qt::Key_PageUp, Qt::ControlModifier); }},
    {"wheel down", [](QTabBar* tabBar) { wheelOver(tabBar, -120); }},
    {"wheel up", [](QTabBar* tabBar) { wheelOver(tabBar, 120); }},
};

TEST_F(ShellTest, TheTabBarNeverTakesTheFocus)
{
    kv3->show();
    kv3->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kv3.get()));
    QTabBar* tabBar = pages()->tabBar();
    EXPECT_NE(QApplication::focusWidget(), tabBar);
    // Round the whole focus chain, both ways, and once more by clicking the tab.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int step = 0; step < 60; ++step) {
            press(key);
            ASSERT_NE(QApplication::focusWidget(), tabBar) << "step " << step;
        }
    }
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(tabBar->currentIndex()).center());
    EXPECT_NE(QApplication::focusWidget(), tabBar);
    expectOnlyPage(6, "tsAutoTest", "自动测试");
}

TEST_F(ShellTest, TabLeavesTheAutomaticLogAndReturnPressesTheFocusedButton)
{
    kv3->show();
    kv3->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kv3.get()));
    const Controls ui = controlsOf(*kv3);
    ui.mmoAutoLog->setFocus();
    QTest::keyClicks(ui.mmoAutoLog, QStringLiteral("302718"));
    press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), ui.mmoAutoLog);
    EXPECT_EQ(ui.mmoAutoLog->toPlainText(), QStringLiteral("302718")); // no tab typed

    // Return and Enter on a focused button press it, as Space does.
    ui.btnShowCard->setFocus();
    QTest::keyClick(ui.btnShowCard, Qt::Key_Return);
    expectOnlyPage(1, "tsCard", "磁卡");
    ui.btnShowAuto->setFocus();
    QTest::keyClick(ui.btnShowAuto, Qt::Key_Enter, Qt::KeypadModifier);
    expectOnlyPage(6, "tsAutoTest", "自动测试");
    // The access code and its button by keyboard alone.
    ui.btnAutoRFID->setFocus();
    QTest::keyClick(ui.btnAutoRFID, Qt::Key_Return);
    EXPECT_TRUE(ui.GroupBox1->isVisible());
}

TEST_F(ShellTest, QtsOwnTextsComeInChineseToo)
{
    // The error box's button and the text boxes' menus.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("确定"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QStringLiteral("复制(&C)"));
}

TEST_F(ShellTest, AResultLabelsTipHoldsItsWholeTextAsText)
{
    QLabel* label = controlsOf(*kv3).lblCard1;
    const QString track = QStringLiteral("%B1234567890123456^<b>DEMO</b>/CARD HOLDER^2512101000000000000?");
    kv3::setLabelText(label, track);
    QTextDocument tip;
    tip.setHtml(label->toolTip());
    EXPECT_EQ(tip.toPlainText(), track);
    kv3::setLabelText(label, QStringLiteral("01 02 \r\n03"));
    tip.setHtml(label->toolTip());
    EXPECT_EQ(tip.toPlainText(), QStringLiteral("01 02 \n03"));
}

// The row of page buttons is the only way to another page: whatever has the focus (the
// tab bar itself, were it ever to get it, or a control on the page), no key and no
// turn of the wheel reaches a page whose tab is hidden.
TEST_F(ShellTest, OnlyThePageButtonsChangeThePage)
{
    const Controls ui = controlsOf(*kv3);
    kv3->show();
    kv3->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(kv3.get()));
    QTabBar* tabBar = pages()->tabBar();
    QAbstractButton* const pageButtons[] = {ui.btnShowRFID,    ui.btnShowCard,  ui.btnShowPrintf,
                                            ui.btnShowIbutton, ui.btnShowGuest, ui.btnShowDrawer,
                                            ui.btnShowAuto};
    QWidget* const pageControls[] = {ui.btnRFIDRead, ui.btnCardRead, ui.btnPrint,    ui.btnIbuttonRead,
                                     ui.btnGuest,    ui.btnDrawer,   ui.btnAutoStart};
    for (int page = 0; page < 7; ++page) {
        const QString name = pages()->widget(page)->objectName();
        const QString caption = pages()->tabText(page);
        for (QWidget* focus : {static_cast<QWidget*>(tabBar), pageControls[page]}) {
            for (const TabInput& input : kTabInputs) {
                SCOPED_TRACE(QStringLiteral("page %1, focus on %2, %3")
                                 .arg(name, focus->objectName(), QLatin1String(input.name))
                                 .toStdString());
                pageButtons[page]->click();
                focus->setFocus(Qt::OtherFocusReason);
                input.send(tabBar);
                expectOnlyPage(page, name, caption);
                EXPECT_TRUE(pages()->widget(page)->isVisible());
            }
        }
    }
}

TEST_F(ShellTest, ControlsKeepTheirStateAcrossPageSwitches)
{
    const Controls ui = controlsOf(*kv3);
    kv3->show();
    ui.btnShowGuest->click();
    ui.mmGuest->setPlainText("你好 KV3");
    ui.btnShowDrawer->click();
    ui.rbDrawer1->click();
    ui.btnShowPrintf->click();
    ui.rbPrintHalf->click();

    ui.btnShowRFID->click();
    ui.btnShowGuest->click();
    EXPECT_EQ(ui.mmGuest->toPlainText(), "你好 KV3");
    ui.btnShowDrawer->click();
    EXPECT_TRUE(ui.rbDrawer1->isChecked());
    EXPECT_FALSE(ui.rbDrawer0->isChecked());
    ui.btnShowPrintf->click();
    EXPECT_TRUE(ui.rbPrintHalf->isChecked());
    EXPECT_FALSE(ui.rbPrintAll->isChecked());
}

// Any label may come to hold a track, a file name or a copy of either: every label of
// both windows shows markup as the characters it is made of.
TEST_F(ShellTest, EveryLabelShowsMarkupAsText)
{
    // The prompt window is the main window's child: its label is among them.
    QList<QLabel*> labels = kv3->findChildren<QLabel*>();
    labels.removeOne(controlsOf(*kv3).Image); // the picture view
    ASSERT_GE(labels.size(), 35);
    for (QLabel* label : labels) {
        for (const QString& text : kMarkupTexts) {
            label->setText(text);
            EXPECT_TRUE(showsLiterally(*label));
        }
    }
}

TEST_F(ShellTest, RadioButtonsPairUpPerPage)
{
    const Controls ui = controlsOf(*kv3);
    kv3->show();
    ui.btnShowDrawer->click();
    ui.rbDrawer1->click();
    EXPECT_FALSE(ui.rbDrawer0->isChecked());
    // The print page's pair is a group of its own.
    EXPECT_TRUE(ui.rbPrintAll->isChecked());
    ui.rbDrawer0->click();
    EXPECT_FALSE(ui.rbDrawer1->isChecked());
}

TEST_F(ShellTest, InitialStatesOfThePages)
{
    const Controls ui = controlsOf(*kv3);
    EXPECT_FALSE(ui.btnAutoStop->isEnabled());
    EXPECT_TRUE(ui.btnAutoStart->isEnabled());
    EXPECT_TRUE(ui.rbDrawer0->isChecked());
    EXPECT_TRUE(ui.rbPrintAll->isChecked());

    EXPECT_FALSE(ui.cbbPrintXBn->isEditable());
    EXPECT_EQ(ui.cbbPrintXBn->count(), 1);
    EXPECT_EQ(ui.cbbPrintXBn->currentIndex(), 0);
    EXPECT_EQ(ui.cbbPrintXBn->currentText(), "XB4");

    EXPECT_FALSE(ui.cbbGuestType->isEditable());
    EXPECT_EQ(ui.cbbGuestType->count(), 1);
    EXPECT_EQ(ui.cbbGuestType->itemText(0), "24*128 VFD (RY6)");
    EXPECT_EQ(ui.cbbGuestType->currentIndex(), -1);
    EXPECT_EQ(ui.cbbGuestType->placeholderText(), "请选择客显型号");
    EXPECT_FALSE(ui.cbbPrintImage->isEditable());
    EXPECT_EQ(ui.cbbPrintImage->placeholderText(), "请选择图案文件");

    EXPECT_EQ(ui.mmGuest->toPlainText(), "欢迎光临");
    EXPECT_EQ(ui.mmGuest->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(ui.mmGuest->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(ui.mmGuest->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(ui.mmoLog->toPlainText().isEmpty());
    EXPECT_EQ(ui.mmoLog->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(ui.mmoLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(ui.mmoLog->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(ui.mmoAutoLog->toPlainText().isEmpty());
    EXPECT_EQ(ui.mmoAutoLog->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(ui.mmoAutoLog->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    EXPECT_EQ(ui.GroupBox1->title(), "Log");
    EXPECT_TRUE(ui.Image->hasScaledContents());
    for (QLabel* counter :
         {ui.lblRFIDOK, ui.lblRFIDFail, ui.lblIbuttonOK, ui.lblIbuttonFail, ui.lblCardOK, ui.lblCardFail})
        EXPECT_EQ(counter->text(), "0");
}

// The number of runs sits between Stop and the panels, captioned and with its arrows.
TEST_F(ShellTest, TheRunCountShowsItsCaptionAndArrowsBesideStop)
{
    const Controls ui = controlsOf(*kv3);
    EXPECT_EQ(ui.lblAutoRuns->text(), "次数");
    EXPECT_LE(ui.lblAutoRuns->geometry().bottom(), ui.spnAutoRuns->geometry().top()); // right above it
    EXPECT_EQ(ui.lblAutoRuns->x(), ui.spnAutoRuns->x());
    EXPECT_NE(ui.spnAutoRuns->buttonSymbols(), QAbstractSpinBox::NoButtons);
    EXPECT_EQ(ui.spnAutoRuns->value(), 1);
    for (const QWidget* control :
         {static_cast<QWidget*>(ui.lblAutoRuns), static_cast<QWidget*>(ui.spnAutoRuns)}) {
        EXPECT_TRUE(control->isVisibleTo(kv3.get()));
        for (const QWidget* neighbour :
             {static_cast<QWidget*>(ui.btnAutoStop), static_cast<QWidget*>(ui.mmoAutoLog),
              static_cast<QWidget*>(ui.Panel3)})
            EXPECT_FALSE(control->geometry().intersects(neighbour->geometry()))
                << neighbour->objectName().toStdString();
    }
}

TEST_F(ShellTest, RevealingTheLogWidensTheWindowInPlace)
{
    kv3->show();
    kv3->move(40, 30);
    const QPoint place = kv3->pos();
    kv3->showReportLog();
    EXPECT_TRUE(controlsOf(*kv3).GroupBox1->isVisible());
    EXPECT_EQ(kv3->size(), QSize(929, 477));
    EXPECT_EQ(kv3->minimumSize(), kv3->maximumSize());
    EXPECT_EQ(kv3->pos(), place);
    // The log stays with the window it was revealed in, whatever page is shown.
    controlsOf(*kv3).btnShowCard->click();
    EXPECT_TRUE(controlsOf(*kv3).GroupBox1->isVisible());
}

TEST_F(ShellTest, DemoModeShowsInTheTitleAndTheTabRowAndProductionDoesNot)
{
    const QLabel* productionDemo = kv3->serialBar().lblDemo;
    kv3->show();
    EXPECT_EQ(kv3->windowTitle(), QStringLiteral("KV3测试工具"));
    EXPECT_FALSE(productionDemo->isVisible());

    const auto demo = makeRecordingWindow(); // recording in demo mode
    demo->show();
    EXPECT_EQ(demo->windowTitle(), QStringLiteral("KV3测试工具 - 演示模式"));
    const QLabel* banner = demo->serialBar().lblDemo;
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->text(), QStringLiteral("演示模式"));
    // In the tab row, on every page.
    EXPECT_EQ(banner->window(), demo.get());
    controlsOf(*demo).btnShowPrintf->click();
    EXPECT_TRUE(banner->isVisible());
}

class FailingPictureList : public TKV3
{
public:
    using TKV3::TKV3;
    bool shownWhenFailing = true;

protected:
    void fillPictureList() override
    {
        shownWhenFailing = isVisible();
        throw kv3::Kv3Error(QStringLiteral("没有图案"));
    }
};

TEST_F(ShellTest, AnErrorInFormCreateIsShownAndStartUpGoesOn)
{
    auto failing = TKV3::create<FailingPictureList>(
        std::make_unique<kv3::Terminal>(std::make_unique<EmptyBackend>()), kv3::kDesignDpi);

    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0].text, "没有图案.");
    EXPECT_EQ(errorBoxes[0].caption, kv3::applicationTitle());
    EXPECT_FALSE(failing->shownWhenFailing);
    // The page choice came first, so the automatic page is up in any case.
    EXPECT_EQ(controlsOf(*failing).pgcForm->currentWidget()->objectName(), "tsAutoTest");
    // And the window works on: its page buttons still change the page.
    controlsOf(*failing).btnShowRFID->click();
    EXPECT_EQ(controlsOf(*failing).pgcForm->currentWidget()->objectName(), "tsRFID");
}

// The verdict takes room the pages leave free: the window keeps its designed size.
TEST_F(ShellTest, TheVerdictStandsInFreeRoomOnEveryPageAndTheClientAreaKeepsItsSize)
{
    for (const double dpi : {kv3::kDesignDpi, 96.0}) {
        SCOPED_TRACE(dpi);
        const auto window = makeMainWindow(dpi);
        expectTheVerdictInFreeRoomOnEveryPage(*window, dpi);
    }
}

} // namespace

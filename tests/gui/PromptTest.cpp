// SPDX-License-Identifier: GPL-3.0-or-later
// The prompt window: its look, its always-running timer, the modal wait and its place.
#include "GuiTestSupport.h"
#include "forms/Message.h"
#include "forms/Placement.h"
#include "procedures/TimeScale.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <vector>

using namespace std::chrono_literals;

namespace {

class PromptTest : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        kv3 = makeMainWindow();
        prompt = &kv3->prompt();
        kv3->show();
    }

    // Runs action elapsed-after-start into the wait, on the wait's own event loop.
    void during(std::chrono::milliseconds at, std::function<void()> action)
    {
        QTimer::singleShot(at, prompt, std::move(action));
    }

    // Where the prompt stands as each of its displays begins (read in its Show event,
    // however short the display).
    class ShownPositions : public QObject
    {
    public:
        explicit ShownPositions(QWidget* watched) : m_watched(watched) { watched->installEventFilter(this); }
        std::vector<QPoint> positions;

    protected:
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (object == m_watched && event->type() == QEvent::Show)
                positions.push_back(m_watched->pos());
            return false;
        }

    private:
        QWidget* m_watched;
    };

    std::unique_ptr<TKV3> kv3;
    TfrmMessage* prompt = nullptr; // child of the main window
};

TEST_F(PromptTest, StartsHiddenWithItsTextAndElevenSeconds)
{
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(prompt->text(), "请刷卡...");
    EXPECT_EQ(prompt->interval(), 11000u);
    EXPECT_TRUE(prompt->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(prompt->size(), QSize(797, 226));
    EXPECT_EQ(prompt->findChild<QLabel*>("lblMessage")->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_FALSE(prompt->findChild<QLabel*>("lblMessage")->wordWrap());
}

TEST_F(PromptTest, AReplyThatSetsAHundredMillisecondsEndsTheWaitThatMuchLater)
{
    // Real time: the wait would last 11 s if the short setting did not restart the countdown.
    prompt->tell("RFID请刷卡...");
    prompt->closeAfter(std::chrono::milliseconds(11000));
    QElapsedTimer sinceReply;
    bool modalDuringWait = false;
    during(50ms, [&] {
        modalDuringWait = QApplication::activeModalWidget() == prompt && prompt->isVisible();
        prompt->tell("OK");
        prompt->closeAfter(std::chrono::milliseconds(100));
        sinceReply.start();
    });
    prompt->ShowModal();
    const qint64 waited = sinceReply.elapsed();

    EXPECT_TRUE(modalDuringWait);
    EXPECT_GE(waited, 99);
    EXPECT_LT(waited, 1000); // generous: a loaded machine may be late, never early
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(prompt->text(), "OK");
}

TEST_F(PromptTest, SettingTheSameIntervalAgainRestartsTheCountdown)
{
    kv3::setTimeScale(0.1); // 1000 ms nominal is 100 ms real
    prompt->closeAfter(std::chrono::milliseconds(1000));
    QElapsedTimer sinceSecondSetting;
    during(60ms, [&] {
        prompt->closeAfter(std::chrono::milliseconds(1000));
        sinceSecondSetting.start();
    });
    prompt->ShowModal();
    EXPECT_GE(sinceSecondSetting.elapsed(), 99);
    EXPECT_EQ(prompt->interval(), 1000u);
}

TEST_F(PromptTest, WaitsWithoutAnswerEachLastOneInterval)
{
    kv3::setTimeScale(0.01); // 11 s nominal is 110 ms real
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        prompt->closeAfter(std::chrono::milliseconds(11000));
        QElapsedTimer wait;
        wait.start();
        prompt->ShowModal();
        EXPECT_GE(wait.elapsed(), 109);
        EXPECT_FALSE(prompt->isVisible());
    }
}

// What a failed RFID read leaves behind, a 1 ms interval, costs nothing while the window
// is hidden: the event loop sleeps. Nothing shows, and a later wait still behaves.
TEST_F(PromptTest, AHiddenPromptLetsTheEventLoopSleep)
{
    prompt->tell("磁条卡请刷卡...");
    prompt->closeAfter(std::chrono::milliseconds(1));
    int wakeUps = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, prompt,
                     [&] { ++wakeUps; });
    processEventsFor(200ms);

    EXPECT_LT(wakeUps, 20); // a timer running at 1 ms wakes it about 200 times
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(prompt->text(), "磁条卡请刷卡...");
    EXPECT_EQ(prompt->interval(), 1u);
    EXPECT_TRUE(kv3->isVisible());

    // A 1 ms setting ends a wait at the next timer message, and a later wait still waits.
    prompt->ShowModal();
    EXPECT_FALSE(prompt->isVisible());
    kv3::setTimeScale(0.01);
    prompt->closeAfter(std::chrono::milliseconds(5000));
    QElapsedTimer wait;
    wait.start();
    prompt->ShowModal();
    EXPECT_GE(wait.elapsed(), 49);
}

// The countdown runs from the setting whether the window is shown or not: shown later,
// the window closes at the firing the periodic timer gives, not one interval after it
// is shown and not at once for the firings it missed.
TEST_F(PromptTest, TheCountdownRunsFromTheSettingWhileHidden)
{
    struct Case
    {
        std::chrono::milliseconds interval;
        std::chrono::milliseconds hidden;
        qint64 closesAt; // from the setting
    };
    const Case cases[] = {
        {300ms, 200ms, 300}, // shown in the first countdown
        {100ms, 250ms, 300}, // shown after two firings with no effect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hidden.count());
        QElapsedTimer sinceSetting;
        prompt->closeAfter(std::chrono::milliseconds(c.interval));
        sinceSetting.start();
        processEventsFor(c.hidden);
        prompt->ShowModal();
        const qint64 waited = sinceSetting.elapsed();
        EXPECT_GE(waited, c.closesAt - 1);
        // Counting from the showing would close it one interval after it; generous for a
        // loaded machine.
        EXPECT_LT(waited, c.hidden.count() + c.interval.count() - 20);
    }
}

TEST_F(PromptTest, FirstShowingIsCentredOverTheMainWindowAndLaterOnesStayThere)
{
    kv3::setTimeScale(0.01);
    prompt->closeAfter(std::chrono::milliseconds(1000));
    kv3->move(100, 100);
    const QRect mainFrame = kv3->frameGeometry();
    const QPoint expected(mainFrame.left() + (mainFrame.width() - 797) / 2,
                          mainFrame.top() + (mainFrame.height() - 226) / 2);
    const ShownPositions shown(prompt);
    prompt->ShowModal();

    kv3->move(300, 250);
    prompt->ShowModal();
    EXPECT_EQ(shown.positions, (std::vector<QPoint>{expected, expected}));
}

TEST(CentredOver, HalvesTruncateTowardZeroAndTheDesktopClampsTopLeft)
{
    struct Case
    {
        QRect owner;
        QRect desktop;
        QPoint expected;
    };
    const QSize prompt(797, 226);
    const Case cases[] = {
        // (670 - 797) / 2 is -63 (not -64), (477 - 226) / 2 is 125
        {{100, 100, 670, 477}, {0, 0, 1280, 1024}, {37, 225}},
        {{0, 0, 670, 477}, {0, 0, 1280, 1024}, {0, 125}},
        {{-400, -300, 670, 477}, {0, 0, 1280, 1024}, {0, 0}},
        {{0, -200, 670, 477}, {50, 30, 1230, 994}, {50, 30}},
        // nothing is done at the right and bottom edges
        {{1200, 900, 670, 477}, {0, 0, 1280, 1024}, {1137, 1025}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv3::centredOver(c.owner, prompt, c.desktop), c.expected)
            << c.owner.x() << "," << c.owner.y();
}

TEST_F(PromptTest, ShowsTheTimeLeftOfItsWaitUnderTheText)
{
    kv3::setTimeScale(0.01); // 11 s nominal is 110 ms real; the window counts nominal seconds
    auto* timeLeft = prompt->findChild<QLabel*>("lblTimeLeft");
    ASSERT_NE(timeLeft, nullptr);
    QString atStart;
    prompt->ask("磁条卡请刷卡...", std::chrono::milliseconds(11000));
    during(1ms, [&] { atStart = timeLeft->text(); });
    prompt->ShowModal();
    kv3::setTimeScale(1.0);

    EXPECT_EQ(atStart, "剩余 11 秒");
    const QLabel* text = prompt->findChild<QLabel*>("lblMessage");
    EXPECT_GE(timeLeft->y(), text->y() + text->fontMetrics().height()); // under the text
    EXPECT_LE(timeLeft->geometry().bottom(), prompt->height());
    EXPECT_FALSE(prompt->findChild<QWidget*>("btnStop")->isVisible()); // no stop outside a run
}

TEST_F(PromptTest, EscapeEndsTheWaitOnlyWhereAStopIsOfferedAndLaterWaitsReturnAtOnce)
{
    kv3::setTimeScale(0.01);
    // Without an offer Escape does nothing: the wait lasts its interval.
    prompt->ask("读IButton信息", std::chrono::milliseconds(5000));
    during(5ms, [&] { QTest::keyClick(prompt, Qt::Key_Escape); });
    QElapsedTimer wait;
    wait.start();
    prompt->wait();
    EXPECT_GE(wait.elapsed(), 49);

    int stops = 0;
    prompt->offerStop([&] { ++stops; });
    EXPECT_TRUE(prompt->findChild<QWidget*>("btnStop")->isVisibleTo(prompt));
    kv3::setTimeScale(1.0); // a real 11 s: only the stop can end it in time
    prompt->ask("磁条卡请刷卡...", std::chrono::milliseconds(11000));
    during(20ms, [&] { QTest::keyClick(prompt, Qt::Key_Escape); });
    wait.start();
    prompt->wait();
    EXPECT_LT(wait.elapsed(), 5000);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(prompt->stopping());

    // The rest of the test under way gets no answer and no prompt.
    ShownPositions watch(prompt);
    prompt->ask("请再次刷卡...", std::chrono::milliseconds(11000));
    wait.start();
    prompt->wait();
    EXPECT_LT(wait.elapsed(), 1000);
    EXPECT_TRUE(watch.positions.empty());

    // Withdrawn at the run's end: the next wait is whole again, the button gone.
    prompt->offerStop({});
    EXPECT_FALSE(prompt->stopping());
    EXPECT_FALSE(prompt->findChild<QWidget*>("btnStop")->isVisibleTo(prompt));
    kv3::setTimeScale(0.01);
    prompt->ask("读IButton信息", std::chrono::milliseconds(5000));
    wait.start();
    prompt->wait();
    EXPECT_GE(wait.elapsed(), 49);
    EXPECT_EQ(stops, 1);
    kv3::setTimeScale(1.0);
}

TEST(TimeScale, ScalesRoundsAndKeepsShortIntervalsAlive)
{
    struct Case
    {
        double scale;
        uint32_t nominal;
        int real;
    };
    const Case cases[] = {
        {1.0, 11000, 11000}, {0.01, 11000, 110},          {0.01, 1, 1}, {0.001, 100, 1}, {0.5, 3, 2},
        {1.0, 0, 0},         {1.0, 0xFFFFFFFFu, INT_MAX},
    };
    for (const Case& c : cases) {
        kv3::setTimeScale(c.scale);
        EXPECT_EQ(kv3::scaledMilliseconds(c.nominal), c.real) << c.scale << " x " << c.nominal;
    }
    kv3::setTimeScale(1.0);
}

} // namespace

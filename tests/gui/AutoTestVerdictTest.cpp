// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's end of a run: the stop in the prompt during a series, and the verdict
// of each run on the page.
#include "AutoTestFixture.h"
#include "forms/SerialBar.h"
#include "forms/VerdictBand.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

// Counts the prompt's showings.
class Showings : public QObject
{
public:
    explicit Showings(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++count;
        return false;
    }
};

TEST_F(AutoTestRun, EscapeInAPromptOfAFiveRunSeriesEndsItWithinThatPrompt)
{
    ui().spnAutoRuns->setValue(5); // nothing answers: each run would take 49 s unscaled
    Showings showings(prompt);
    int shownAtStop = 0;
    whilePromptShows(QStringLiteral("磁条卡请刷卡..."), [&] {
        shownAtStop = showings.count;
        QTest::keyClick(prompt, Qt::Key_Escape);
    });

    run();

    EXPECT_EQ(showings.count, shownAtStop); // no prompt after the stop
    EXPECT_FALSE(ui().btnAutoStop->isEnabled());
    // The card step under way ended without an answer, its lines logged; no second run.
    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(QStringLiteral("RFID读取>>")).size(), 1);
    EXPECT_EQ(withoutHeaders(lines).mid(2),
              QStringList({QStringLiteral(" 磁轨1: XXXXXXXXXX "), QStringLiteral(" 磁轨2: XXXXXXXXXX "),
                           QStringLiteral(" 磁轨3: XXXXXXXXXX ")}));
    EXPECT_TRUE(newJobs(kRawQueue).isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(errorBoxes.empty());

    // After the series the prompt is the reader tests' own again: no stop in it.
    EXPECT_FALSE(prompt->stopOffered());
    EXPECT_FALSE(prompt->stopping());
}

TEST_F(AutoTestRun, ThePromptsStopButtonEndsTheSeriesAfterTheStepUnderWay)
{
    answerEveryRequest();
    ui().spnAutoRuns->setValue(5);
    sim->setAnswer(Request::Ibutton, Answer::silent());
    Showings showings(prompt);
    int shownAtStop = 0;
    // A run answered makes six requests: the eighth is the second run's last RFID
    // request, and the second run's iButton prompt comes next.
    kv3test::whenReceived(*sim, 8, [&] {
        whilePromptShows(QStringLiteral("读IButton信息"), [&] {
            shownAtStop = showings.count;
            auto* stop = prompt->findChild<QPushButton*>(QStringLiteral("btnStop"));
            ASSERT_TRUE(stop && stop->isVisible());
            QTest::mouseClick(stop, Qt::LeftButton);
        });
    });

    run();

    EXPECT_EQ(showings.count, shownAtStop);
    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(QStringLiteral("RFID读取>>")).size(), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("IButton读取>>")).size(), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("磁卡读取>>")).size(), 1);
    EXPECT_EQ(lines.last(), QStringLiteral(" IButton: XXXXXXXXXX "));
    // The first run, finished, is saved and printed as a series stopped later is.
    EXPECT_EQ(savedLog(), demoLogFile(lines));
}

// The window manager's close (Alt+F4) reaches the prompt as the window system's close
// event: in a single test the wait goes on to its answer; in a series it is 停止.
TEST_F(AutoTestRun, TheWindowManagersCloseOfAPromptIsRefusedInASingleTestAndStopsASeries)
{
    answerEveryRequest();
    Answer lateKey = Answer::data({0x01, 0x02, 0x03});
    lateKey.delay = 2000ms; // 40 ms here: the close comes first
    sim->setAnswer(Request::Ibutton, lateKey);
    bool shownAfterClose = false;
    whilePromptShows(QStringLiteral("读IButton信息"), [&] {
        prompt->windowHandle()->close();
        shownAfterClose = prompt->isVisible();
    });
    ui().btnIbuttonRead->click();
    EXPECT_TRUE(shownAfterClose);
    EXPECT_EQ(kv3->verdictBand().text(), QStringLiteral("通过"));

    ui().spnAutoRuns->setValue(3);
    Showings showings(prompt);
    whilePromptShows(QStringLiteral("RFID请刷卡..."), [&] { prompt->windowHandle()->close(); });
    run();
    EXPECT_EQ(showings.count, 1);
    EXPECT_FALSE(ui().btnAutoStop->isEnabled());
    EXPECT_TRUE(newJobs(kRawQueue).isEmpty());

    const QList<kv3::TestRun> runs = recordedRuns(*kv3);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].test, "ibutton");
    EXPECT_EQ(runs[0].outcome, kv3::Outcome::Pass);
    EXPECT_EQ(runs[1].test, "auto");
    EXPECT_EQ(runs[1].outcome, kv3::Outcome::Aborted);
}

TEST_F(AutoTestRun, EachRunsVerdictStandsOnThePageUntilTheNextRunStarts)
{
    const QLabel* verdict = &kv3->verdictBand();
    const QRect pagesBefore = ui().pgcForm->geometry();
    const QSize sizeBefore = kv3->size();
    EXPECT_FALSE(verdict->isVisible());

    answerEveryRequest();
    run();
    EXPECT_TRUE(verdict->isVisible());
    EXPECT_EQ(verdict->text(), QStringLiteral("通过"));
    const QColor passColour = verdict->palette().color(QPalette::Window);
    EXPECT_GT(passColour.green(), 2 * passColour.red());

    sim->setAnswer(Request::Track2, Answer::silent());
    bool shownDuringRun = true;
    whilePromptShows(QStringLiteral("RFID请刷卡..."), [&] { shownDuringRun = verdict->isVisible(); });
    run();
    EXPECT_FALSE(shownDuringRun);
    EXPECT_TRUE(verdict->isVisible());
    EXPECT_EQ(verdict->text(), QStringLiteral("失败：磁轨2"));
    const QColor failColour = verdict->palette().color(QPalette::Window);
    EXPECT_GT(failColour.red(), 2 * failColour.green());
    // Type larger than the page's own captions, whole, on the page: no control moved,
    // the window kept its size.
    EXPECT_GT(verdict->font().pixelSize(), ui().Label10->font().pixelSize());
    EXPECT_GE(verdict->height(), verdict->fontMetrics().height());
    EXPECT_EQ(verdict->parentWidget(), ui().tsAutoTest);
    EXPECT_EQ(ui().pgcForm->geometry(), pagesBefore);
    EXPECT_EQ(kv3->size(), sizeBefore);

    // A run an error ends fails at the step it was in.
    testServer::remove(kRawQueue);
    run();
    EXPECT_EQ(verdict->text(), QStringLiteral("失败：钱箱"));
    EXPECT_EQ(errorTexts().size(), 1u);
}

// The drawer's job accepted, then the log's printer or its save fails: the drawer step
// passed, and the verdict and the record name the part that failed.
TEST_F(AutoTestRun, AFailureAfterTheDrawerNamesThePrintOrTheSaveNotTheDrawer)
{
    const struct
    {
        const char* part;
        QString verdict;
        kv3::Outcome outcome;
        QString reason; // its start
    } cases[] = {
        {"print", QStringLiteral("失败：打印"), kv3::Outcome::NotReady,
         QStringLiteral("print: There is no default printer currently selected")},
        {"save", QStringLiteral("失败：保存"), kv3::Outcome::Error,
         QStringLiteral("save: Cannot create file \"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        ASSERT_NO_FATAL_FAILURE(build(recordSetup()));
        answerEveryRequest();
        errorBoxes.clear();
        if (QString(c.part) == "print")
            testServer::remove(kDefaultQueue);
        else
            ASSERT_TRUE(QDir::current().mkpath(kv3::kAutoLogFileName + QStringLiteral("/keep")));
        const int drawerJobs = int(newJobs(kRawQueue).size());
        run();
        EXPECT_EQ(int(newJobs(kRawQueue).size()), drawerJobs + 1); // the drawer opened
        EXPECT_EQ(errorTexts().size(), 1u);
        EXPECT_EQ(kv3->verdictBand().text(), c.verdict);

        const QList<kv3::TestRun> runs = recordedRuns(*kv3);
        ASSERT_FALSE(runs.isEmpty());
        const kv3::TestRun& last = runs.last();
        QStringList steps;
        for (const kv3::TestStep& step : last.steps)
            steps += step.name + u' ' + kv3::outcomeName(step.outcome);
        EXPECT_EQ(steps, (QStringList{"rfid pass", "ibutton pass", "card pass", "drawer pass"}));
        EXPECT_EQ(last.outcome, c.outcome);
        EXPECT_TRUE(last.reason.startsWith(c.reason)) << last.reason.toStdString();
        ASSERT_TRUE(testServer::addRawQueue(kDefaultQueue, logCapture.deviceUri()));
        ASSERT_TRUE(testServer::setDefault(kDefaultQueue));
    }
}

} // namespace

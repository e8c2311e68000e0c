// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs of the automatic test page: the log, the results, the counters, the drawer,
// the saved and printed log, Stop, and the errors that end a run.
#include "AutoTestFixture.h"

#include <QLockFile>

namespace {

TEST_F(AutoTestRun, AFullRunLogsEachReaderCopiesItsResultsOpensTheDrawerSavesAndPrintsTheLog)
{
    answerEveryRequest();
    EXPECT_FALSE(ui().btnAutoStop->isEnabled());

    const QDateTime from = QDateTime::currentDateTime();
    run();
    const QDateTime to = QDateTime::currentDateTime();

    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_TRUE(ui().btnAutoStop->isEnabled()); // a finished run leaves Stop enabled
    EXPECT_EQ(ui().lblRFID->text(), kRfidText);
    EXPECT_TRUE(
        ui().lblIbuttonID->text().startsWith(QStringLiteral("01 02 03 04 05 06 07 08 \r\n09 0A 00 ")));
    EXPECT_EQ(ui().lblCard1->text(), QStringLiteral("%B6011^TEST CARD^2512?"));
    EXPECT_EQ(ui().lblCard2->text(), QStringLiteral(";6011000990139424=2512?"));
    EXPECT_EQ(ui().lblCard3->text(), QStringLiteral(";011234567890123445=724?"));

    // The panels show what the reader pages were left with.
    EXPECT_EQ(ui().lblAutoRFID->text(), kRfidText);
    EXPECT_EQ(ui().lblAutoIbutton->text(), ui().lblIbuttonID->text());
    EXPECT_EQ(ui().lblAutoCard1->text(), ui().lblCard1->text());
    EXPECT_EQ(ui().lblAutoCard2->text(), ui().lblCard2->text());
    EXPECT_EQ(ui().lblAutoCard3->text(), ui().lblCard3->text());

    const QStringList lines = logLines();
    const QStringList results = resultLines(QStringLiteral("RFID卡号"), kRfidText) +
                                resultLines(QStringLiteral("IButton"), ui().lblIbuttonID->text()) +
                                resultLines(QStringLiteral("磁轨1"), ui().lblCard1->text()) +
                                resultLines(QStringLiteral("磁轨2"), ui().lblCard2->text()) +
                                resultLines(QStringLiteral("磁轨3"), ui().lblCard3->text());
    EXPECT_EQ(withoutHeaders(lines), results);
    ASSERT_EQ(lines.size(), results.size() + 3);
    expectHeader(lines[0], QStringLiteral("RFID读取>>"), from, to);
    EXPECT_EQ(lines[1], QStringLiteral(" RFID卡号: 9A,12,34,56,"));
    EXPECT_EQ(lines[2], QStringLiteral("-1710082986 "));
    expectHeader(lines[3], QStringLiteral("IButton读取>>"), from, to);
    EXPECT_EQ(lines[4], QStringLiteral(" IButton: 01 02 03 04 05 06 07 08 "));
    const qsizetype cardHeader = lines.size() - 4;
    expectHeader(lines[cardHeader], QStringLiteral("磁卡读取>>"), from, to);
    EXPECT_EQ(lines[cardHeader + 1], QStringLiteral(" 磁轨1: %B6011^TEST CARD^2512? "));

    ASSERT_TRUE(drawerCapture.waitForJobs(1));
    EXPECT_EQ(drawerCapture.jobs(), QList<QByteArray>{kDrawer0});

    // Saved as the text box holds it: CR LF between lines, UTF-8, no byte-order mark.
    const QByteArray expectedFile = demoLogFile(lines);
    EXPECT_EQ(savedLog(), expectedFile);
    ASSERT_TRUE(logCapture.waitForJobs(1));
    EXPECT_EQ(logCapture.jobs(), QList<QByteArray>{expectedFile});
}

TEST_F(AutoTestRun, ARunWithNoReplyLogsNoResultFiveTimesAndOpensTheChosenDrawer)
{
    ui().btnShowDrawer->click();
    ui().rbDrawer1->click();
    ui().btnShowAuto->click();

    run();

    EXPECT_TRUE(errorBoxes.empty());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(withoutHeaders(lines),
              QStringList({QStringLiteral(" RFID卡号: XXXXXXXXXX "), QStringLiteral(" IButton: XXXXXXXXXX "),
                           QStringLiteral(" 磁轨1: XXXXXXXXXX "), QStringLiteral(" 磁轨2: XXXXXXXXXX "),
                           QStringLiteral(" 磁轨3: XXXXXXXXXX ")}));
    for (const QLabel* panel :
         {ui().lblAutoRFID, ui().lblAutoIbutton, ui().lblAutoCard1, ui().lblAutoCard2, ui().lblAutoCard3})
        EXPECT_EQ(panel->text(), kNoResult) << panel->objectName().toStdString();
    // Nine RFID attempts, one key request, three track requests: every reader was asked.
    EXPECT_EQ(kv3test::receivedRequests(*sim).size(), 13u);

    ASSERT_TRUE(drawerCapture.waitForJobs(1));
    EXPECT_EQ(drawerCapture.jobs(), QList<QByteArray>{kDrawer1});
    ASSERT_TRUE(logCapture.waitForJobs(1));
    EXPECT_EQ(logCapture.jobs(), QList<QByteArray>{demoLogFile(lines)});
}

TEST_F(AutoTestRun, StopPressedDuringTheRfidStepEndsTheRunAfterThatStep)
{
    answerEveryRequest();
    whilePromptShows(QStringLiteral("RFID请刷卡..."), [&] { postClick(ui().btnAutoStop); });

    run();

    EXPECT_FALSE(ui().btnAutoStop->isEnabled());
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3); // the header and the two lines of the card text
    EXPECT_EQ(lines.mid(1), resultLines(QStringLiteral("RFID卡号"), kRfidText));
    EXPECT_EQ(ui().lblAutoRFID->text(), kRfidText); // the step under way was finished
    EXPECT_EQ(ui().lblAutoIbutton->text(), QStringLiteral("XXXXXXX"));
    for (Request request : kv3test::receivedRequests(*sim))
        EXPECT_EQ(request, Request::Rfid);
    EXPECT_TRUE(newJobs(kRawQueue).isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(AutoTestRun, ASecondRunAppendsAndItsFileHoldsBothRuns)
{
    answerEveryRequest();
    run();
    const QStringList firstRun = logLines();
    ASSERT_TRUE(logCapture.waitForJobs(1));

    run();

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2 * firstRun.size());
    EXPECT_EQ(withoutHeaders(lines.mid(firstRun.size())), withoutHeaders(firstRun));
    EXPECT_EQ(lines.filter(QStringLiteral("RFID读取>>")).size(), 2);
    const QByteArray bothRuns = demoLogFile(lines);
    EXPECT_EQ(savedLog(), bothRuns);
    ASSERT_TRUE(logCapture.waitForJobs(2));
    EXPECT_EQ(logCapture.jobs(), QList<QByteArray>({demoLogFile(firstRun), bothRuns}));
    ASSERT_TRUE(drawerCapture.waitForJobs(2));
    EXPECT_EQ(drawerCapture.jobs(), QList<QByteArray>({kDrawer0, kDrawer0}));

    // The two buttons without an action change nothing, the counters included.
    const QString before = ui().mmoAutoLog->toPlainText();
    ui().btnAutoIbutton->click();
    ui().btnAutoCard->click();
    EXPECT_EQ(ui().mmoAutoLog->toPlainText(), before);
    EXPECT_FALSE(ui().GroupBox1->isVisible());
    EXPECT_EQ(counters(), (std::vector<QString>{"2", "0", "2", "0", "2", "0"}));
    EXPECT_TRUE(errorBoxes.empty());
}

// Each finished reader step counts once, as a pass or a fail, for as long as the window
// lives; a step that Stop kept from running counts nothing.
TEST_F(AutoTestRun, TheCountersCountEachFinishedReaderStep)
{
    answerEveryRequest();
    run(); // all three read
    EXPECT_EQ(counters(), (std::vector<QString>{"1", "0", "1", "0", "1", "0"}));

    sim->setAnswer(Request::Rfid, Answer::cardFailure());
    sim->setAnswer(Request::Ibutton, Answer::silent());
    sim->setAnswer(Request::Track2, Answer::silent());
    run(); // nothing read in full
    EXPECT_EQ(counters(), (std::vector<QString>{"1", "1", "1", "1", "1", "1"}));

    answerEveryRequest();
    whilePromptShows(QStringLiteral("RFID请刷卡..."), [&] { postClick(ui().btnAutoStop); });
    run(); // stopped after the RFID step
    EXPECT_EQ(counters(), (std::vector<QString>{"2", "1", "1", "1", "1", "1"}));
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(AutoTestRun, RepeatedRunsSaveAndPrintTheLogOnceAtTheEnd)
{
    answerEveryRequest();
    ui().spnAutoRuns->setValue(3);
    run();

    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(QStringLiteral("RFID读取>>")).size(), 3);
    EXPECT_EQ(counters(), (std::vector<QString>{"3", "0", "3", "0", "3", "0"}));
    ASSERT_TRUE(drawerCapture.waitForJobs(3));
    ASSERT_TRUE(logCapture.waitForJobs(1));
    EXPECT_EQ(newJobs(kDefaultQueue).size(), 1);
    EXPECT_EQ(savedLog(), demoLogFile(lines));

    // Stop ends the runs after the step under way, and nothing is saved.
    QFile::remove(logPath());
    whilePromptShows(QStringLiteral("读IButton信息"), [&] { postClick(ui().btnAutoStop); });
    run();
    EXPECT_EQ(logLines().filter(QStringLiteral("RFID读取>>")).size(), 4);
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(errorBoxes.empty());
}

// A Stop in a later run of a series keeps the runs before it: the log is saved and
// printed as it stands, with the stopped run's lines in it as in the window.
TEST_F(AutoTestRun, StopInTheSecondRunOfASeriesSavesAndPrintsTheFirst)
{
    answerEveryRequest();
    ui().spnAutoRuns->setValue(2);
    // A run makes six requests (two RFID, one iButton, three tracks): the seventh is the
    // second run's first RFID request, whose answer the next display waits for.
    kv3test::whenReceived(*sim, 7, [&] { postClick(ui().btnAutoStop); });

    run();

    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(QStringLiteral("RFID读取>>")).size(), 2);
    EXPECT_EQ(lines.filter(QStringLiteral("IButton读取>>")).size(), 1);
    EXPECT_EQ(savedLog(), demoLogFile(lines));
    ASSERT_TRUE(logCapture.waitForJobs(1));
    EXPECT_EQ(logCapture.jobs().front(), savedLog());
    ASSERT_TRUE(drawerCapture.waitForJobs(1));
    EXPECT_EQ(newJobs(kRawQueue).size(), 1);
    EXPECT_TRUE(errorBoxes.empty());
}

// A key's dump runs to several lines: on this page it is cut off above the counters'
// row, which stays readable; the iButton page shows all of it.
TEST_F(AutoTestRun, ALongKeyDumpLeavesTheCountersReadable)
{
    answerEveryRequest();
    sim->setAnswer(Request::Ibutton, Answer::data(std::vector<uint8_t>(40, 0xAB)));

    run();

    const Controls c = ui();
    ASSERT_EQ(c.lblIbuttonID->text().count(QStringLiteral("\r\n")), 8); // 64 counted bytes
    EXPECT_EQ(c.lblAutoIbutton->text(), c.lblIbuttonID->text());
    for (const QLabel* counter : {c.Label8, c.lblIbuttonOK, c.Label9, c.lblIbuttonFail})
        EXPECT_FALSE(c.lblAutoIbutton->geometry().intersects(counter->geometry()))
            << counter->objectName().toStdString();
    EXPECT_EQ(c.lblAutoIbutton->alignment() & Qt::AlignTop, Qt::AlignTop); // its first lines show
    // The iButton page cuts it off above its button; the tips hold the whole dump.
    EXPECT_LE(c.lblIbuttonID->geometry().bottom(), c.btnIbuttonRead->y());
    EXPECT_TRUE(c.lblIbuttonID->toolTip().contains(QStringLiteral("AB AB")));
    EXPECT_EQ(c.lblAutoIbutton->toolTip(), c.lblIbuttonID->toolTip());
    EXPECT_EQ(counters(), (std::vector<QString>{"1", "0", "1", "0", "1", "0"}));
}

TEST_F(AutoTestRun, WithoutTheTerminalTheRunEndsAfterItsFirstLine)
{
    sim->unplug();
    ASSERT_TRUE(kv3test::waitUntil([&] { return kv3->terminal().controller().deviceCount() == 0; }));

    run();

    EXPECT_EQ(errorTexts(), std::vector<QString>{QStringLiteral("没有发现设备.")});
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": RFID读取>> ")));
    EXPECT_EQ(ui().lblAutoRFID->text(), QStringLiteral("XXXXXXX"));
    EXPECT_TRUE(sim->received().empty());
    EXPECT_TRUE(newJobs(kRawQueue).isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
}

// The operator's text ends its last line with its own line break: the next log line
// follows it directly. Runs without the terminal, which log their first line only.
TEST_F(AutoTestRun, AnOperatorsTextEndingInALineBreakGetsNoEmptyLineBeforeTheNext)
{
    sim->unplug();
    ASSERT_TRUE(kv3test::waitUntil([&] { return kv3->terminal().controller().deviceCount() == 0; }));
    struct Row
    {
        QString typed;
        QStringList before; // the lines above the run's header
    };
    const std::vector<Row> rows = {
        {QString(), {}},
        {QStringLiteral("note"), {QStringLiteral("note")}},
        {QStringLiteral("note\n"), {QStringLiteral("note")}},
        {QStringLiteral("note\n\n"), {QStringLiteral("note"), QString()}},
        {QStringLiteral("\n"), {QString()}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        ui().mmoAutoLog->setPlainText(row.typed);

        run();

        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), row.before.size() + 1) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.mid(0, row.before.size()), row.before);
        EXPECT_TRUE(lines.back().endsWith(QStringLiteral(": RFID读取>> "))) << lines.back().toStdString();
    }
}

TEST_F(AutoTestRun, APrinterErrorEndsTheRunBeforeTheLogIsSaved)
{
    struct Case
    {
        const char* name;
        QString removedQueue;
        QString error;
        bool drawerCommandSent;
    };
    const Case cases[] = {
        {"no Norim Printer", kRawQueue, QStringLiteral("没有发现 Norim Printer !"), false},
        {"no default printer", kDefaultQueue,
         QStringLiteral("There is no default printer currently selected."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testServer::addRawQueue(kRawQueue, drawerCapture.deviceUri()));
        ASSERT_TRUE(testServer::addRawQueue(kDefaultQueue, logCapture.deviceUri()));
        ASSERT_TRUE(testServer::setDefault(kDefaultQueue));
        testServer::remove(c.removedQueue);
        errorBoxes.clear();
        ui().mmoAutoLog->clear();
        ui().mmoLog->clear();
        const qsizetype drawerJobs = newJobs(kRawQueue).size();

        run();

        EXPECT_EQ(errorTexts(), std::vector<QString>{c.error});
        EXPECT_EQ(logLines().size(), 8); // every reader step ran
        EXPECT_EQ(newJobs(kRawQueue).size() - drawerJobs, c.drawerCommandSent ? 1 : 0);
        EXPECT_FALSE(QFile::exists(logPath()));
        EXPECT_TRUE(newJobs(kDefaultQueue).isEmpty());
    }
}

TEST_F(AutoTestRun, LeavingThePageDuringTheRunKeepsTheLogFromFileAndPrinter)
{
    answerEveryRequest();
    whilePromptShows(QStringLiteral("读IButton信息"), [&] { postClick(ui().btnShowRFID); });

    run();

    EXPECT_EQ(ui().pgcForm->currentWidget(), ui().tsRFID);
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_EQ(logLines().filter(QStringLiteral(" 磁轨3: ")).size(), 1); // the run went on to its end
    ASSERT_TRUE(drawerCapture.waitForJobs(1));
    EXPECT_EQ(drawerCapture.jobs(), QList<QByteArray>{kDrawer0});
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_TRUE(newJobs(kDefaultQueue).isEmpty());
}

TEST_F(AutoTestRun, ALogThatCannotBeSavedIsReportedAndKeptInTheWindow)
{
    // Something that is no file stands where the log goes, so the save cannot replace it.
    ASSERT_TRUE(QDir::current().mkpath(kv3::kAutoLogFileName + QStringLiteral("/keep")));

    run();

    EXPECT_EQ(errorTexts(), std::vector<QString>{QStringLiteral("Cannot create file \"%1\". %2.")
                                                     .arg(QDir::toNativeSeparators(logPath()),
                                                          QString::fromLocal8Bit(std::strerror(EISDIR)))});
    EXPECT_EQ(logLines().size(), 8);
    EXPECT_TRUE(QDir::current().exists(kv3::kAutoLogFileName + QStringLiteral("/keep")));
    // No temporary left, only the mark of the window's hold on the log.
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden),
              QStringList{kv3::kAutoLogFileName + ".lock"});
    EXPECT_TRUE(newJobs(kDefaultQueue).isEmpty());
}

} // namespace

// The log held by another program, or its lock file impossible: 开始 is refused before
// anything runs, and the window says why in its own language.
TEST_F(AutoTestRun, ALogHeldElsewhereOrWithoutALockIsRefusedInChinese)
{
    const QString log = QDir::toNativeSeparators(logPath());
    {
        QLockFile other(logPath() + QStringLiteral(".lock"));
        ASSERT_TRUE(other.tryLock());
        run();
    }
    ASSERT_TRUE(QDir::current().mkdir(kv3::kAutoLogFileName + QStringLiteral(".lock")));
    run();

    const QString program = QCoreApplication::applicationName();
    EXPECT_EQ(errorTexts(),
              (std::vector<QString>{
                  QStringLiteral("Cannot create file \"%1\". 它正被 %2 使用（进程 %3）.")
                      .arg(log, program)
                      .arg(QCoreApplication::applicationPid()),
                  QStringLiteral("Cannot create file \"%1\". 无法创建它的锁文件 \"%1.lock\"").arg(log)}));
    EXPECT_TRUE(sim->received().empty());
    EXPECT_TRUE(logLines().join(QString()).isEmpty());
}

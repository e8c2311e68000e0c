// The automatic test page run whole: the readers answer through the simulated terminal,
// the drawer command and the saved log go through the private CUPS server to captures.
#include "GuiTestSupport.h"
#include "forms/AccessCode.h"
#include "procedures/AutoLogFile.h"
#include "forms/MainFormUi.h"
#include "forms/Message.h"
#include "procedures/TimeScale.h"
#include "sim/SimulatedTerminal.h"
#include "link/DateTimeText.h"
#include "tests/fakes/PrintCapture.h"
#include "tests/fakes/SimulatedTerminalControl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace std::chrono_literals;
using hid::Answer;
using hid::Request;
using kv3::test::CupsJob;
using kv3::test::PrintCapture;
namespace testServer = kv3::test::testServer;

namespace {

// The 11-second card waits take 220 ms; the RFID reader still has 24 ms per display.
constexpr double kScale = 0.02;
const QString kRawQueue = QStringLiteral("Norim_Printer");
const QString kDefaultQueue = QStringLiteral("Bench_Default");
const QString kNoResult = QStringLiteral("XXXXXXXXXX");
const QString kRfidText = QStringLiteral("9A,12,34,56,\r\n-1710082986");
const QByteArray kDrawer0("\x1B\x43\x00\x00\x00", 5);
const QByteArray kDrawer1("\x1B\x43\x01\x00\x00", 5);

class AutoTestRun : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Before the prompt's timer gets its first interval.
        kv3::setTimeScale(kScale);
        auto terminal = std::make_unique<hid::SimulatedTerminal>();
        sim = terminal.get();
        sim->setTimeScale(kScale);
        kv3 = mainWindowOn(std::move(terminal), kv3::kDesignDpi);
        prompt = kv3->frmMessage;
        kv3->show();
        ASSERT_TRUE(kv3test::waitUntil([&] { return kv3->HidCtl->controller().deviceCount() > 0; }));

        ASSERT_TRUE(testServer::addRawQueue(kRawQueue, drawerCapture.deviceUri()));
        ASSERT_TRUE(testServer::addRawQueue(kDefaultQueue, logCapture.deviceUri()));
        ASSERT_TRUE(testServer::setDefault(kDefaultQueue));
        for (const CupsJob& job : testServer::jobs())
            firstNewJob = std::max(firstNewJob, job.id + 1);
    }

    void TearDown() override
    {
        kv3.reset();
        testServer::remove(kRawQueue);
        testServer::remove(kDefaultQueue);
        GuiTest::TearDown();
    }

    Controls ui() const { return controlsOf(*kv3); }

    void answerEveryRequest()
    {
        sim->setAnswer(Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}));
        sim->setAnswer(Request::Ibutton,
                       Answer::data({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}));
        sim->setAnswer(Request::Track1, Answer::track("%B6011^TEST CARD^2512?"));
        sim->setAnswer(Request::Track2, Answer::track(";6011000990139424=2512?"));
        sim->setAnswer(Request::Track3, Answer::track(";011234567890123445=724?"));
    }

    // Runs action once, inside the modal wait, as soon as the prompt shows text.
    void whilePromptShows(const QString& text, std::function<void()> action)
    {
        auto* poll = new QTimer(prompt);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, text, action = std::move(action)] {
            if (!prompt->isVisible() || prompt->text() != text)
                return;
            poll->stop();
            poll->deleteLater();
            action();
        });
        poll->start(1ms);
    }

    // A click that arrives as the operator's would: behind whatever is running now.
    static void postClick(QAbstractButton* button)
    {
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }

    void run() { ui().btnAutoStart->click(); }

    QStringList logLines() const { return ui().mmoAutoLog->toPlainText().split(QLatin1Char('\n')); }

    // The spool jobs of queue made since the test began; a print job is made when
    // PrintRawData returns, so this is exact for the drawer right after a run.
    QList<CupsJob> newJobs(const QString& queue) const
    {
        QList<CupsJob> found;
        for (const CupsJob& job : testServer::jobs()) {
            if (job.id >= firstNewJob && job.queue == queue)
                found.append(job);
        }
        return found;
    }

    QString logPath() const { return QDir::current().absoluteFilePath(kv3::kAutoLogFileName); }

    QByteArray savedLog() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    std::vector<QString> errorTexts() const
    {
        std::vector<QString> texts;
        for (const ShownBox& box : errorBoxes)
            texts.push_back(box.text);
        return texts;
    }

    hid::SimulatedTerminal* sim = nullptr; // owned by the window's controller
    std::unique_ptr<TKV3> kv3;
    TfrmMessage* prompt = nullptr; // child of the main window
    PrintCapture drawerCapture;
    PrintCapture logCapture;
    int firstNewJob = 0;
};

// A header line " <date-time text>: title ", made between from and to.
void expectHeader(const QString& line, const QString& title, const QDateTime& from, const QDateTime& to)
{
    static const QRegularExpression form(QStringLiteral("^ (.+): (\\S+) $"));
    const QRegularExpressionMatch match = form.match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    EXPECT_EQ(match.captured(2), title);
    bool madeThen = false;
    for (QDateTime t = from.addMSecs(-from.time().msec()); t <= to; t = t.addSecs(1))
        madeThen = madeThen || kv3::dateTimeText(t) == match.captured(1);
    EXPECT_TRUE(madeThen) << "not the date-time text of the run: " << match.captured(1).toStdString();
}

// The lines that a result adds to the log: a result of several lines becomes as many.
QStringList resultLines(const QString& name, const QString& result)
{
    return QStringLiteral(" %1: %2 ").arg(name, result).split(QStringLiteral("\r\n"));
}

QStringList withoutHeaders(const QStringList& lines)
{
    QStringList rest;
    for (const QString& line : lines) {
        if (!line.endsWith(QStringLiteral(">> ")))
            rest << line;
    }
    return rest;
}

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
    const QByteArray expectedFile = lines.join(QStringLiteral("\r\n")).toUtf8();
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
    EXPECT_EQ(logCapture.jobs(), QList<QByteArray>{lines.join(QStringLiteral("\r\n")).toUtf8()});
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
    const QByteArray bothRuns = lines.join(QStringLiteral("\r\n")).toUtf8();
    EXPECT_EQ(savedLog(), bothRuns);
    ASSERT_TRUE(logCapture.waitForJobs(2));
    EXPECT_EQ(logCapture.jobs(),
              QList<QByteArray>({firstRun.join(QStringLiteral("\r\n")).toUtf8(), bothRuns}));
    ASSERT_TRUE(drawerCapture.waitForJobs(2));
    EXPECT_EQ(drawerCapture.jobs(), QList<QByteArray>({kDrawer0, kDrawer0}));

    // No run, nor the two buttons without an action, ever touches the counters.
    const QString before = ui().mmoAutoLog->toPlainText();
    ui().btnAutoIbutton->click();
    ui().btnAutoCard->click();
    EXPECT_EQ(ui().mmoAutoLog->toPlainText(), before);
    EXPECT_FALSE(ui().GroupBox1->isVisible());
    for (const QLabel* counter : {ui().lblRFIDOK, ui().lblRFIDFail, ui().lblIbuttonOK, ui().lblIbuttonFail,
                                  ui().lblCardOK, ui().lblCardFail})
        EXPECT_EQ(counter->text(), QStringLiteral("0")) << counter->objectName().toStdString();
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(AutoTestRun, WithoutTheTerminalTheRunEndsAfterItsFirstLine)
{
    sim->unplug();
    ASSERT_TRUE(kv3test::waitUntil([&] { return kv3->HidCtl->controller().deviceCount() == 0; }));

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
    ASSERT_TRUE(kv3test::waitUntil([&] { return kv3->HidCtl->controller().deviceCount() == 0; }));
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
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList()); // no temporary left
    EXPECT_TRUE(newJobs(kDefaultQueue).isEmpty());
}

int procCount(const char* folder)
{
    return static_cast<int>(
        QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Many whole runs, as a bench PC does over a day: no descriptor or thread may pile up.
// KV3_SOAK_RUNS sets the count (1000 by default).
TEST_F(AutoTestRun, ASoakOfWholeRunsLeavesNoDescriptorOrThreadBehind)
{
    const int runs =
        qEnvironmentVariableIsSet("KV3_SOAK_RUNS") ? qEnvironmentVariableIntValue("KV3_SOAK_RUNS") : 1000;
    answerEveryRequest();
    const auto settled = [](int fds, int threads) {
        // The log's print goes out on a thread of its own; let it finish.
        return kv3test::waitUntil(
            [&] { return procCount("/proc/self/fd") == fds && procCount("/proc/self/task") == threads; },
            10s);
    };
    const auto runOnce = [this] {
        // Both logs are emptied between runs (as the operator may), so that the memory
        // figure is what a run leaves behind, not the text the logs rightly keep.
        ui().mmoAutoLog->clear();
        ui().mmoLog->clear();
        run();
    };
    runOnce(); // the first run sets up what lives for the whole process (fonts, print connections)
    ASSERT_TRUE(logCapture.waitForJobs(1));
    const int fds = procCount("/proc/self/fd");
    const int threads = procCount("/proc/self/task");
    const long rssBefore = residentKiB();
    for (int i = 0; i < runs; ++i)
        runOnce();
    EXPECT_TRUE(errorBoxes.empty()) << errorBoxes.front().text.toStdString();
    EXPECT_TRUE(settled(fds, threads))
        << procCount("/proc/self/fd") << " descriptors (" << fds << " before), "
        << procCount("/proc/self/task") << " threads (" << threads << " before)";
    const long growth = residentKiB() - rssBefore;
    std::printf("soak: %d runs, resident memory %+ld KiB, %.2f KiB per run\n", runs, growth,
                static_cast<double>(growth) / runs);
    RecordProperty("runs", runs);
    RecordProperty("rss_growth_kib", static_cast<int>(growth));
}

TEST_F(AutoTestRun, AFailedSaveLeavesTheLastSavedFileAsItWas)
{
    run();
    const QByteArray firstSave = savedLog();
    ASSERT_EQ(firstSave, logLines().join(QStringLiteral("\r\n")).toUtf8());
    ASSERT_TRUE(logCapture.waitForJobs(1));

    // Root writes into any folder, but not past the file size limit: the second save,
    // twice as long, fails while it writes.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(firstSave.size() + 1);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(errorTexts(), std::vector<QString>{QStringLiteral("Cannot create file \"%1\". %2.")
                                                     .arg(QDir::toNativeSeparators(logPath()),
                                                          QString::fromLocal8Bit(std::strerror(EFBIG)))});
    EXPECT_EQ(logLines().size(), 16);
    EXPECT_EQ(savedLog(), firstSave);
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList{kv3::kAutoLogFileName});
    EXPECT_EQ(newJobs(kDefaultQueue).size(), 1);
}

// The access code, from a settings file of the test's own.
class AutoTestAccessCode : public AutoTestRun
{
protected:
    void SetUp() override
    {
        AutoTestRun::SetUp();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("kv3-auto-test"));
        startPosition = kv3->pos();
    }

    void TearDown() override
    {
        QSettings().remove(kv3::kAccessCodeKey);
        AutoTestRun::TearDown();
    }

    // Presses "+" with text in the log; true when that revealed the report log.
    bool pressWithLog(const QString& text)
    {
        ui().mmoAutoLog->setPlainText(text);
        ui().btnAutoRFID->click();
        const bool revealed = ui().GroupBox1->isVisible();
        EXPECT_EQ(ui().mmoAutoLog->toPlainText(), revealed ? QString() : text);
        EXPECT_EQ(kv3->size(), revealed ? QSize(929, 477) : QSize(670, 477));
        EXPECT_EQ(kv3->pos(), startPosition);
        return revealed;
    }

    QTemporaryDir settingsDir;
    QPoint startPosition;
};

TEST_F(AutoTestAccessCode, OnlyTheCodeAloneOnTheFirstLineRevealsTheReportLog)
{
    for (const QString& text : {QString(), QStringLiteral("302718 "), QStringLiteral(" 302718"),
                                QStringLiteral("x\n302718"), QStringLiteral("3027181")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(pressWithLog(text));
    }
    EXPECT_TRUE(pressWithLog(QStringLiteral("302718\n 12:00:00: RFID读取>> ")));
    EXPECT_TRUE(pressWithLog(QStringLiteral("302718"))); // once more: the log is only cleared again

    // Once shown the panel stays, whatever the log holds.
    ui().mmoAutoLog->setPlainText(QStringLiteral("kept"));
    ui().btnAutoRFID->click();
    EXPECT_TRUE(ui().GroupBox1->isVisible());
    EXPECT_EQ(ui().mmoAutoLog->toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(kv3->size(), QSize(929, 477));
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(AutoTestAccessCode, AChangedSettingReplacesTheBuiltInCode)
{
    QSettings().setValue(kv3::kAccessCodeKey, QStringLiteral("445566"));
    EXPECT_FALSE(pressWithLog(QStringLiteral("302718")));
    EXPECT_TRUE(pressWithLog(QStringLiteral("445566")));
}

} // namespace

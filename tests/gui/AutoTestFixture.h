// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic test page run whole: the readers answer through the simulated terminal,
// the drawer command and the saved log go through the private CUPS server to captures.
#pragma once

#include "GuiTestSupport.h"
#include "forms/AccessCode.h"
#include "forms/MainFormUi.h"
#include "forms/Message.h"
#include "link/DateTimeText.h"
#include "procedures/AutoLogFile.h"
#include "procedures/AutoLogMark.h"
#include "procedures/TimeScale.h"
#include "sim/SimulatedTerminal.h"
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

// The 11-second card waits take 220 ms; the RFID reader still has 24 ms per display.
inline constexpr double kScale = 0.02;
inline const QString kRawQueue = QStringLiteral("Norim_Printer");
inline const QString kDefaultQueue = QStringLiteral("Bench_Default");
inline const QString kNoResult = QStringLiteral("XXXXXXXXXX");
inline const QString kRfidText = QStringLiteral("9A,12,34,56,\r\n-1710082986");
inline const QByteArray kDrawer0("\x1B\x43\x00\x00\x00", 5);
inline const QByteArray kDrawer1("\x1B\x43\x01\x00\x00", 5);

// A demo window's log less the mark that opens each run, right above the run's first
// header (" <date-time>: RFID读取>> "); a test failure where a run has none or a mark
// stands anywhere else.
QStringList withoutDemoMarks(const QStringList& lines);
// The bytes a demo window saves and prints for lines as withoutDemoMarks gives them:
// each run's mark put back, CR LF between the lines, UTF-8, no byte-order mark.
QByteArray demoLogFile(const QStringList& lines);

class AutoTestRun : public GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Before the prompt's timer gets its first interval.
        kv3::setTimeScale(kScale);
        ASSERT_NO_FATAL_FAILURE(build(recordSetup()));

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

    // The window, shown, on a simulated terminal of its own (or on backend, with its
    // one terminal), recording as records says.
    void build(const kv3::RecordSetup& records, std::unique_ptr<hid::Backend> backend = {})
    {
        kv3.reset();
        sim = nullptr;
        if (!backend) {
            auto terminal = std::make_unique<hid::SimulatedTerminal>();
            sim = terminal.get();
            sim->setTimeScale(kScale);
            backend = std::move(terminal);
        }
        kv3 = mainWindowOn(std::move(backend), kv3::kDesignDpi, records);
        prompt = &kv3->prompt();
        kv3->show();
        ASSERT_TRUE(kv3test::waitUntil([&] { return kv3->terminal().controller().deviceCount() > 0; }));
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

    // lblRFIDOK, lblRFIDFail, lblIbuttonOK, lblIbuttonFail, lblCardOK, lblCardFail.
    std::vector<QString> counters() const
    {
        const Controls c = ui();
        std::vector<QString> texts;
        for (const QLabel* counter :
             {c.lblRFIDOK, c.lblRFIDFail, c.lblIbuttonOK, c.lblIbuttonFail, c.lblCardOK, c.lblCardFail})
            texts.push_back(counter->text());
        return texts;
    }

    // The log's lines as the text box holds them.
    QStringList shownLogLines() const { return ui().mmoAutoLog->toPlainText().split(QLatin1Char('\n')); }
    // The same less the demo mark ahead of each run (these windows run in demo mode),
    // checked to stand there and nowhere else.
    QStringList logLines() const { return withoutDemoMarks(shownLogLines()); }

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
void expectHeader(const QString& line, const QString& title, const QDateTime& from, const QDateTime& to);
// The lines that a result adds to the log: a result of several lines becomes as many.
QStringList resultLines(const QString& name, const QString& result);
// The log's lines without its header lines (" <date-time>: title>> ").
QStringList withoutHeaders(const QStringList& lines);

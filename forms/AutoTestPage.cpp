// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoTestPage.h"

#include "AccessCode.h"
#include "CardPage.h"
#include "DrawerPage.h"
#include "Handlers.h"
#include "IbuttonPage.h"
#include "LabelText.h"
#include "RfidPage.h"
#include "base/Kv3Error.h"
#include "procedures/AutoLogMark.h"
#include "recording/RecordedAutoRun.h"
#include "recording/RunRecording.h"
#include "ui_AutoTestPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

AutoTestPage::AutoTestPage(Steps steps, std::function<bool()> isShown, kv3::RunRecording& records,
                           QLineEdit& serialField, QWidget* parent)
    : TestPage(parent), ui(std::make_unique<Ui::AutoTestPage>()), m_steps(steps),
      m_isShown(std::move(isShown)), m_records(records), m_serialField(serialField),
      m_logOutput(QDir::currentPath())
{
    ui->setupUi(this);
    kv3::onClick(ui->btnAutoStart, this, [this] { btnAutoStartClick(); });
    kv3::onClick(ui->btnAutoStop, this, [this] { btnAutoStopClick(); });
    kv3::onClick(ui->btnAutoRFID, this, [this] { btnAutoRFIDClick(); });
    connect(&m_serialField, &QLineEdit::returnPressed, this, &AutoTestPage::serialEntered);
}

AutoTestPage::~AutoTestPage() = default;

void AutoTestPage::btnAutoStartClick()
{
    // The stop checks handle waiting input: a press of Start among it (Return held on
    // the button) would run a series inside the run under way.
    if (m_running)
        return;
    // A serial no record can take, and a test profile refused, stop it before anything runs.
    m_records.checkedSerial();
    m_records.checkProfile();
    // Before anything is logged: a second station in this folder would lose its runs.
    m_logOutput.hold();
    m_running = true;
    emit runningChanged(true);
    const auto ended = qScopeGuard([this] {
        m_running = false;
        emit runningChanged(false);
    });
    ui->btnAutoStop->setEnabled(true);
    kv3::AutoSequence::Steps steps{
        {{kv3::step::kRfid, [this] { return m_steps.rfid.read().reading(); }},
         {kv3::step::kIbutton, [this] { return m_steps.ibutton.read().reading(); }},
         {kv3::step::kCard, [this] { return m_steps.card.read().reading(); }}},
        [this] { m_steps.drawer.openChosenDrawer(); },
    };
    const int runs = ui->spnAutoRuns->value();
    for (int run = 1; run <= runs; ++run) {
        m_lastRun = run == runs;
        if (runJudged(steps).stopped) {
            // A series keeps the runs that finished before the stop; a single run
            // stopped half-way saves nothing.
            if (run > 1)
                saveAndPrintLog();
            break;
        }
    }
}

kv3::AutoRunResult AutoTestPage::runJudged(const kv3::AutoSequence::Steps& steps)
{
    emit testStarted();
    m_cutShort = false;
    std::unique_ptr<kv3::RunRecorder> recorder;
    try {
        recorder = m_records.begin(kv3::kAutoTest);
        if (m_demo)
            appendLogLines(kv3::demoRunMark());
        const kv3::AutoRunResult result =
            kv3::RecordedAutoRun(
                *recorder, steps, *this, [this] { return m_steps.drawer.chosenDrawer(); },
                [this](const kv3::JudgedStep& step) { countRecorded(step); })
                .run();
        if (!result.stopped)
            emit testEnded(kv3::verdictOf(*recorder));
        return result;
    } catch (...) {
        emit testEnded(kv3::Verdict::failedAt(recorder ? kv3::stepAfter(*recorder)
                                                       : kv3::stepCaption(kv3::autoSteps().first())));
        throw;
    }
}

void AutoTestPage::serialEntered()
{
    // Only the page's own runs start here, and never a second one inside a run.
    if (m_serialField.text().isEmpty() || !m_isShown() || m_running)
        return;
    kv3::guarded([this] { btnAutoStartClick(); });
    // The next unit's scan replaces this serial rather than joining it.
    m_serialField.selectAll();
}

void AutoTestPage::btnAutoStopClick()
{
    ui->btnAutoStop->setEnabled(false);
}

void AutoTestPage::stopFromPrompt()
{
    m_cutShort = true;
    btnAutoStopClick();
}

void AutoTestPage::btnAutoRFIDClick()
{
    if (!kv3::firstLineIsAccessCode(ui->mmoAutoLog->toPlainText(), kv3::accessCode()))
        return;
    emit reportLogRequested();
    ui->mmoAutoLog->clear();
}

void AutoTestPage::appendLogLines(const QStringList& lines)
{
    const QString line = lines.join(QLatin1Char('\n'));
    // Text typed by the operator may end in a line break: that break ends its last
    // line, as in a list of lines, so the line goes into the empty line after it.
    QPlainTextEdit* log = ui->mmoAutoLog;
    QTextCursor end(log->document());
    end.movePosition(QTextCursor::End);
    if (end.block().text().isEmpty() && end.block() != log->document()->firstBlock()) {
        QScrollBar* bar = log->verticalScrollBar();
        const bool atBottom = bar->value() >= bar->maximum();
        end.insertText(line);
        if (atBottom) // as appendPlainText() keeps a log that is read at its end
            bar->setValue(bar->maximum());
        return;
    }
    log->appendPlainText(line);
}

void AutoTestPage::stepDone(const kv3::AutoRunResult& run)
{
    if (run.readers.isEmpty())
        return;
    const kv3::ReaderResult& last = run.readers.last();
    if (last.test == kv3::step::kCard) {
        kv3::setLabelText(ui->lblAutoCard1, last.labels[0]);
        kv3::setLabelText(ui->lblAutoCard2, last.labels[1]);
        kv3::setLabelText(ui->lblAutoCard3, last.labels[2]);
    } else if (last.test == kv3::step::kIbutton) {
        showAbove(ui->lblAutoIbutton, last.labels[0], ui->lblIbuttonOK);
    } else if (last.test == kv3::step::kRfid) {
        showAbove(ui->lblAutoRFID, last.labels[0], ui->lblRFIDOK);
    }
}

void AutoTestPage::countRecorded(const kv3::JudgedStep& step)
{
    // A step the operator cut short counts neither way.
    if (step.step.outcome == kv3::Outcome::Aborted)
        return;
    const QString& name = step.step.name;
    if (name == kv3::step::kCard)
        count(ui->lblCardOK, ui->lblCardFail, step.passed());
    else if (name == kv3::step::kIbutton)
        count(ui->lblIbuttonOK, ui->lblIbuttonFail, step.passed());
    else if (name == kv3::step::kRfid)
        count(ui->lblRFIDOK, ui->lblRFIDFail, step.passed());
}

void AutoTestPage::showAbove(QLabel* result, const QString& text, const QLabel* counters)
{
    // A long reply (a key's dump runs to eight lines) is cut off above the counters'
    // row rather than drawn over it; the reader's own page shows all of it.
    kv3::setLabelTextAbove(result, text, counters->y());
}

void AutoTestPage::count(QLabel* passed, QLabel* failed, bool pass)
{
    QLabel* const counter = pass ? passed : failed;
    kv3::setLabelText(counter, QString::number(counter->text().toLongLong() + 1));
}

bool AutoTestPage::stopRequested()
{
    // Input that waits (a press of Stop among it) is handled here, between the steps.
    QCoreApplication::processEvents();
    return !ui->btnAutoStop->isEnabled();
}

void AutoTestPage::requirePrinter()
{
    if (m_lastRun)
        m_logOutput.requirePrinter();
}

bool AutoTestPage::finish()
{
    return m_lastRun && saveAndPrintLog();
}

bool AutoTestPage::saveAndPrintLog()
{
    m_logOutput.requirePrinter();
    if (!m_isShown())
        return false;
    m_logOutput.saveAndPrint(ui->mmoAutoLog->toPlainText().split(QLatin1Char('\n')),
                             kv3::AutoLogOutput::Print::InBackground);
    return true;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic test page: the readers and a drawer in turn, the log, its file and print;
// the counters of passes and failures; the access code that reveals the report log.
#pragma once

#include "TestPage.h"
#include "procedures/AutoLogOutput.h"
#include "procedures/AutoSequence.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class AutoTestPage;
}
class CardPage;
class QLabel;
class QLineEdit;
class DrawerPage;
class IbuttonPage;
class RfidPage;
namespace kv3 {
class RunRecorder;
class RunRecording;
} // namespace kv3

class AutoTestPage : public TestPage, private kv3::AutoSequence::Host
{
    Q_OBJECT
public:
    struct Steps
    {
        RfidPage& rfid;
        IbuttonPage& ibutton;
        CardPage& card;
        DrawerPage& drawer;
    };
    // isShown tells whether this page is the one shown (the log is saved and printed
    // only then). Each run is recorded with the serial in serialField; Enter there, with
    // a serial in it, starts the runs as Start does (a barcode scanner ends with Enter).
    AutoTestPage(Steps steps, std::function<bool()> isShown, kv3::RunRecording& records,
                 QLineEdit& serialField, QWidget* parent = nullptr);
    ~AutoTestPage() override;

    const Ui::AutoTestPage& controls() const { return *ui; }

    // Runs the sequence as many times as spnAutoRuns says (Stop ends it after the step
    // under way); the log is saved and printed once, at the end of the last run. A serial
    // that a record cannot take is refused (Kv3Error) before anything runs.
    void btnAutoStartClick();
    void btnAutoStopClick();
    // The operator stopped the run from its prompt (停止, Esc, the window's close): the
    // step under way ends as not run.
    void stopFromPrompt();
    void btnAutoRFIDClick();
    // In demo mode each run's log opens with the demo mark (demoRunMark), on screen, on
    // disk and on paper alike.
    void markDemoRuns(bool demo) { m_demo = demo; }

signals:
    // The access code was the log's first line: show the report log.
    void reportLogRequested();
    // A press of Start runs (true) until its last run ends (false): while it runs, the
    // prompt offers the operator a stop (see TfrmMessage::offerStop).
    void runningChanged(bool running);

private:
    // AutoSequence::Host
    void appendLogLines(const QStringList& lines) override;
    void stepDone(const kv3::AutoRunResult& run) override;
    bool stopRequested() override;
    bool stepCutShort() override { return m_cutShort; }
    void requirePrinter() override;
    bool finish() override;

    // One run of the sequence, recorded, its verdict told (none for a stopped run).
    kv3::AutoRunResult runJudged(const kv3::AutoSequence::Steps& steps);
    void serialEntered();
    // Adds a reader's recorded step, as it was judged, to its counters.
    void countRecorded(const kv3::JudgedStep& step);
    void count(QLabel* passed, QLabel* failed, bool pass);
    // A result label, kept from reaching down into its counters' row.
    void showAbove(QLabel* result, const QString& text, const QLabel* counters);
    // The printer check, then the log saved and printed while this page is shown;
    // true when it was.
    bool saveAndPrintLog();

    std::unique_ptr<Ui::AutoTestPage> ui;
    Steps m_steps;
    std::function<bool()> m_isShown;
    bool m_lastRun = true; // only the last run of a press saves and prints the log
    bool m_running = false;
    bool m_cutShort = false; // stopped from the prompt during the run under way
    bool m_demo = false;
    kv3::RunRecording& m_records;
    QLineEdit& m_serialField;
    kv3::AutoLogOutput m_logOutput;
};

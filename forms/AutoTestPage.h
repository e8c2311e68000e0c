// Automatic test page: the readers and a drawer in turn, the log, its file and print;
// the counters of passes and failures; the access code that reveals the report log.
#pragma once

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
class DrawerPage;
class IbuttonPage;
class RfidPage;

class AutoTestPage : public QWidget, private kv3::AutoSequence::Host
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
    // only then).
    AutoTestPage(Steps steps, std::function<bool()> isShown, QWidget* parent = nullptr);
    ~AutoTestPage() override;

    const Ui::AutoTestPage& controls() const { return *ui; }

    // Runs the sequence as many times as spnAutoRuns says (Stop ends it after the step
    // under way); the log is saved and printed once, at the end of the last run.
    void btnAutoStartClick();
    void btnAutoStopClick();
    void btnAutoRFIDClick();

signals:
    // The access code was the log's first line: show the report log.
    void reportLogRequested();

private:
    // AutoSequence::Host
    void appendLogLines(const QStringList& lines) override;
    void stepDone(const kv3::AutoRunResult& run) override;
    bool stopRequested() override;
    bool finish() override;

    // Adds a finished step's pass or fail to its counters.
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
    kv3::AutoLogOutput m_logOutput;
};

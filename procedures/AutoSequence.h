// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic test: its reader tests in the catalog's order (autoSteps()), each
// logged, with a stop check after each; then the drawer; then the log is saved and
// printed. The
// steps themselves and the log are the caller's (the window runs its pages, so that
// their labels show each result; the station runner runs the procedures directly).
#pragma once

#include "Results.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv3 {

// One run as it went: the results of the steps that ran, and how it ended.
struct AutoRunResult
{
    QList<ReaderResult> readers; // of the readers that ran, in their order
    bool drawerSent = false;
    bool stopped = false; // ended by Stop at a stop check
    // The operator stopped the run inside the last step that ran (in its prompt): that
    // step's result is no reading of the reader, and the step counts as not run.
    bool cutShort = false;
    bool saved = false; // the log was saved and handed to the printer
    // After the drawer, the part of the log's end under way (where an error ended it):
    // the printer it goes to, then its save and print.
    enum class LogPart
    {
        None,
        Printer,
        Save,
    } logPart = LogPart::None;

    // Every step that ran passed, and the run reached the drawer.
    bool passed() const;
};

class AutoSequence
{
public:
    // A reader of the sequence: its test's name (ReaderTests.h) and its run.
    struct Reader
    {
        QString test;
        std::function<ReaderResult()> read;
    };
    struct Steps
    {
        QList<Reader> readers; // in the order they run
        std::function<void()> drawer;
    };

    class Host
    {
    public:
        virtual ~Host() = default;
        // Appends these lines as the log's new last lines.
        virtual void appendLogLines(const QStringList& lines) = 0;
        // Shows a step's result beside the log as soon as the step has ended.
        virtual void stepDone(const AutoRunResult& run) = 0;
        // Handles the input already waiting (a press of Stop among it); true when
        // the run is to end here.
        virtual bool stopRequested() = 0;
        // Whether the operator stopped the run during the step that has just ended.
        virtual bool stepCutShort() { return false; }
        // After the drawer: the printer the log will go to, where the host prints it;
        // throws when there is none.
        virtual void requirePrinter() {}
        // Then: saves the log and hands it to the printer when it may (the window does
        // so only while its page is still shown); true when it did.
        virtual bool finish() = 0;
    };

    AutoSequence(Steps steps, Host& host) : m_steps(std::move(steps)), m_host(host) {}

    // An error of a step ends the run there and reaches the caller; what was logged
    // before it stays logged.
    AutoRunResult run();
    // The run so far: after an error, the steps that ran before it.
    const AutoRunResult& progress() const { return m_run; }

    // The lines of " first: second ": a result of several lines (the card text, a key's
    // dump) becomes as many lines of the log, a CR LF or LF between them.
    static QStringList logLines(const QString& first, const QString& second);

private:
    void log(const QString& first, const QString& second);

    Steps m_steps;
    Host& m_host;
    AutoRunResult m_run;
};

} // namespace kv3

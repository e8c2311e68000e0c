// SPDX-License-Identifier: GPL-3.0-or-later
#include "StationRunner.h"

#include "InterruptWatch.h"
#include "base/ErrorText.h"
#include "base/Kv3Error.h"
#include "link/Terminal.h"
#include "printing/PictureFile.h"
#include "procedures/AutoLogFile.h"
#include "procedures/AutoLogMark.h"
#include "procedures/AutoSequence.h"
#include "procedures/DisplayProcedure.h"
#include "procedures/PrinterProcedures.h"
#include "procedures/ReaderTests.h"
#include "recording/RecordedAutoRun.h"
#include "recording/RecordedTest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace station {

namespace {

// The test's own fields of the JSON line, under the keys scripts already read: a
// reader's are its result's (besides what the record's step keeps, the labels and every
// track's text as the window shows them, which a record does not hold).
QJsonObject fields(const kv3::ReaderResult& r)
{
    return r.fields;
}

QJsonObject fields(const kv3::DrawerOpened& done)
{
    return {{QStringLiteral("drawer"), done.drawer}};
}

QJsonObject fields(const kv3::PaperCut& done)
{
    return {{QStringLiteral("cut"), done.cut}};
}

QJsonObject fields(const kv3::PicturePrinted& done)
{
    return {{QStringLiteral("picture"), done.picture}};
}

QJsonObject fields(const kv3::TextShown& done)
{
    return {{QStringLiteral("text"), done.text}};
}

// The fields of the automatic test's steps that ran, each under its step's name.
QJsonObject fields(const kv3::AutoRunResult& run, int drawer)
{
    QJsonObject result;
    for (const kv3::ReaderResult& reader : run.readers)
        result.insert(reader.test, fields(reader));
    if (run.drawerSent)
        result.insert(kv3::step::kDrawer, drawer);
    return result;
}

// The automatic test's log and its file, kept as the window keeps them.
class StationAutoHost : public kv3::AutoSequence::Host
{
public:
    StationAutoHost(QStringList& log, kv3::AutoLogOutput& output, bool printLog)
        : m_log(log), m_output(output), m_printLog(printLog)
    {
    }

    void appendLogLines(const QStringList& lines) override { m_log += lines; }
    void stepDone(const kv3::AutoRunResult&) override {}
    // Ctrl+C ends a station run; there is no Stop button.
    bool stopRequested() override { return false; }
    void requirePrinter() override
    {
        // Without --print-log the log is only saved: a station need not have a printer.
        if (m_printLog)
            m_output.requirePrinter();
    }
    bool finish() override
    {
        // Waited for: the process may end as soon as this run is reported. A signal
        // during the save waits until the file is whole.
        m_output.saveAndPrint(m_log,
                              m_printLog ? kv3::AutoLogOutput::Print::AndWait : kv3::AutoLogOutput::Print::No,
                              [](const std::function<void()>& save) {
                                  const InterruptsHeld held;
                                  save();
                              });
        return true;
    }

private:
    QStringList& m_log;
    kv3::AutoLogOutput& m_output;
    bool m_printLog;
};

} // namespace

StationRunner::StationRunner(const Options& options, kv3::Terminal& terminal, kv3::Prompt& prompt,
                             kv3::RecordSink& records, const kv3::RunIdentity& who)
    : m_options(options), m_terminal(terminal), m_prompt(prompt), m_records(records), m_who(who),
      m_autoLogOutput(QDir::currentPath())
{
    // The runs' records name the terminal the runner tests, as the window's do.
    m_who.terminal = &m_terminal;
}

RunRecord StationRunner::runOnce()
{
    // A run that Interrupted ends is recorded as aborted when the recorder goes.
    kv3::RunRecorder recorder(m_records, m_who, m_options.name);
    const int sessionsBefore = m_terminal.sessionsOpened();
    QJsonObject result;
    QString error;
    try {
        runTest(recorder, result);
    } catch (const kv3::Kv3Error& e) {
        // An error before the test could record it (the folder's log held by another
        // runner) is still the run's end, with its reason: not an interrupted run.
        if (!recorder.run().finished())
            recorder.finish(e);
        error = kv3::errorBoxText(e.message());
    }
    RunRecord record = runRecordOf(recorder.run(), result, error);
    // Named where another terminal could have been taken.
    if (m_terminal.sessionsOpened() != sessionsBefore &&
        (m_terminal.attachedAtLastUse() > 1 || !m_terminal.choice().isEmpty()))
        record.terminal = m_terminal.lastUsed().text();
    return record;
}

void StationRunner::runTest(kv3::RunRecorder& run, QJsonObject& result)
{
    const auto recorded = [&](auto test) { result = fields(kv3::recordTest(run, std::move(test)).result); };
    switch (m_options.test) {
    case TestKind::Reader:
        recorded([this] { return kv3::findReaderTest(m_options.name)->run(m_terminal, m_prompt); });
        break;
    case TestKind::Display:
        recorded([this] {
            kv3::DisplayProcedure(m_terminal).run(m_options.text);
            return kv3::TextShown{m_options.text};
        });
        break;
    case TestKind::Drawer:
        recorded([this] {
            kv3::openDrawer(m_options.drawer);
            return kv3::DrawerOpened{m_options.drawer};
        });
        break;
    case TestKind::Cut:
        recorded([this] {
            kv3::cutPaper(m_options.cut);
            return kv3::PaperCut{m_options.cut == kv3::CutMode::Full ? QStringLiteral("full")
                                                                     : QStringLiteral("half")};
        });
        break;
    case TestKind::Picture:
        // The window's loader and the window's cut: the same picture is refused or
        // printed alike from both.
        recorded([this] {
            kv3::printReceiptTest(kv3::CutMode::Full,
                                  kv3::loadPictureFile(QFile::encodeName(m_options.picture)));
            return kv3::PicturePrinted{m_options.picture, QStringLiteral("full")};
        });
        break;
    case TestKind::Auto:
        runAuto(run, result);
        break;
    }
}

void StationRunner::runAuto(kv3::RunRecorder& run, QJsonObject& result)
{
    // Before the first line: a second station in this folder would lose its runs.
    m_autoLogOutput.hold();
    StationAutoHost host(m_autoLog, m_autoLogOutput, m_options.printLog);
    if (m_who.mode == kv3::RunMode::Demo) // as the window marks a demo run's log
        host.appendLogLines(kv3::demoRunMark());
    kv3::AutoSequence::Steps steps{{}, [this] { kv3::openDrawer(m_options.drawer); }};
    for (const QString& name : kv3::autoSteps()) {
        if (const kv3::ReaderTest* reader = kv3::findReaderTest(name))
            steps.readers.append({name, [this, reader] { return reader->run(m_terminal, m_prompt); }});
    }
    kv3::RecordedAutoRun sequence(run, std::move(steps), host, [this] { return m_options.drawer; });
    try {
        sequence.run();
    } catch (const kv3::Kv3Error&) {
        result = fields(sequence.progress(), m_options.drawer);
        throw;
    }
    result = fields(sequence.progress(), m_options.drawer);
}

} // namespace station

#include "StationRunner.h"

#include "InterruptWatch.h"
#include "base/ErrorText.h"
#include "base/Kv3Error.h"
#include "printing/RegularFile.h"
#include "procedures/AutoLogFile.h"
#include "procedures/AutoSequence.h"
#include "procedures/CardProcedure.h"
#include "procedures/DisplayProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/PrinterProcedures.h"
#include "procedures/RfidProcedure.h"
#include "recording/ResultRecords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>

namespace station {

namespace {

QString hex(const uint8_t* bytes, qsizetype count)
{
    return QByteArray(reinterpret_cast<const char*>(bytes), count).toHex().toUpper();
}

QJsonObject fields(const kv3::RfidResult& r)
{
    return {{QStringLiteral("label"), r.label},
            {QStringLiteral("card"), r.number ? QJsonValue(hex(r.bytes.data(), 4)) : QJsonValue()},
            {QStringLiteral("number"), r.number ? QJsonValue(*r.number) : QJsonValue()},
            {QStringLiteral("requests"), r.requests},
            {QStringLiteral("replies"), r.replies}};
}

QJsonObject fields(const kv3::CardResult& r)
{
    QJsonArray tracks, read;
    for (int i = 0; i < 3; ++i) {
        tracks.append(r.tracks[i]);
        read.append(r.trackRead(i));
    }
    return {{QStringLiteral("tracks"), tracks},
            {QStringLiteral("read"), read},
            {QStringLiteral("replies"), r.replies}};
}

QJsonObject fields(const kv3::IbuttonResult& r)
{
    return {{QStringLiteral("label"), r.label},
            {QStringLiteral("key"), QString::fromLatin1(r.key.toHex().toUpper())},
            {QStringLiteral("replies"), r.replies}};
}

template <class Result> void fill(RunRecord& record, const Result& result)
{
    record.result = fields(result);
    record.passed = result.passed();
    if (!record.passed)
        record.reason = kv3::failureReason(result);
}

// A test that passes when its job was handed over: its result field and its step.
void done(RunRecord& record, kv3::RunRecorder& recorder, const QString& key, const QJsonValue& value,
          kv3::TestStep step)
{
    record.result = {{key, value}};
    record.passed = true;
    recorder.stepEnded(std::move(step));
}

QImage loadPicture(const QString& path)
{
    const auto cannotLoad = [&](const QString& reason) {
        return kv3::Kv3Error(QStringLiteral("Cannot load picture \"%1\": %2").arg(path, reason));
    };
    QFile file;
    QString reason;
    if (!kv3::openRegularFile(QFile::encodeName(path), file, reason))
        throw cannotLoad(reason);
    QImageReader reader(&file);
    QImage image = reader.read();
    if (image.isNull())
        throw cannotLoad(reader.errorString());
    return image;
}

// The automatic test's log and its file, kept as the window keeps them.
class StationAutoHost : public kv3::AutoSequence::Host
{
public:
    StationAutoHost(QStringList& log, kv3::AutoLogOutput& output, bool printLog, kv3::RunRecorder& recorder)
        : m_log(log), m_output(output), m_printLog(printLog), m_recorder(recorder)
    {
    }

    void appendLogLines(const QStringList& lines) override { m_log += lines; }
    void stepDone(const kv3::AutoRunResult& run) override { m_recorder.autoProgress(run); }
    // Ctrl+C ends a station run; there is no Stop button.
    bool stopRequested() override { return false; }
    bool finish() override
    {
        // Without --print-log the log is only saved: a station need not have a printer.
        if (m_printLog)
            m_output.requirePrinter();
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
    kv3::RunRecorder& m_recorder;
};

} // namespace

StationRunner::StationRunner(const Options& options, kv3::Terminal& terminal, kv3::Prompt& prompt,
                             kv3::RecordSink& records, const kv3::RunIdentity& who)
    : m_options(options), m_terminal(terminal), m_prompt(prompt), m_records(records), m_who(who),
      m_autoLogOutput(QDir::currentPath())
{
}

RunRecord StationRunner::runOnce()
{
    RunRecord record;
    record.test = m_options.name;
    record.start = QDateTime::currentDateTime();
    QElapsedTimer clock;
    clock.start();
    // A run that Interrupted ends is recorded as aborted when the recorder goes.
    kv3::RunRecorder recorder(m_records, m_who, m_options.name);
    try {
        runTest(record, recorder);
        recorder.finish();
    } catch (const kv3::Kv3Error& error) {
        recorder.finish(error);
        record.passed = false;
        record.error = kv3::errorBoxText(error.message());
        record.reason =
            record.reason.isEmpty() ? record.error : record.reason + QStringLiteral("; ") + record.error;
    }
    record.durationMs = clock.elapsed();
    return record;
}

void StationRunner::runTest(RunRecord& record, kv3::RunRecorder& recorder)
{
    const auto reader = [&](const auto& result, kv3::TestStep step) {
        fill(record, result);
        recorder.stepEnded(std::move(step));
    };
    switch (m_options.test) {
    case TestKind::Rfid: {
        const kv3::RfidResult result = kv3::RfidProcedure(m_terminal, m_prompt).run();
        reader(result, kv3::rfidStep(result));
        break;
    }
    case TestKind::Card: {
        const kv3::CardResult result = kv3::CardProcedure(m_terminal, m_prompt).run();
        reader(result, kv3::cardStep(result));
        break;
    }
    case TestKind::Ibutton: {
        const kv3::IbuttonResult result = kv3::IbuttonProcedure(m_terminal, m_prompt).run();
        reader(result, kv3::ibuttonStep(result));
        break;
    }
    case TestKind::Display:
        kv3::DisplayProcedure(m_terminal).run(m_options.text);
        done(record, recorder, QStringLiteral("text"), m_options.text, kv3::displayStep(m_options.text));
        break;
    case TestKind::Drawer:
        kv3::openDrawer(m_options.drawer);
        done(record, recorder, QStringLiteral("drawer"), m_options.drawer, kv3::drawerStep(m_options.drawer));
        break;
    case TestKind::Cut: {
        kv3::cutPaper(m_options.cut);
        const QString cut =
            m_options.cut == kv3::CutMode::Full ? QStringLiteral("full") : QStringLiteral("half");
        done(record, recorder, QStringLiteral("cut"), cut, kv3::cutStep(cut));
        break;
    }
    case TestKind::Picture:
        kv3::printReceiptTest(kv3::CutMode::Full, loadPicture(m_options.picture));
        done(record, recorder, QStringLiteral("picture"), m_options.picture,
             kv3::pictureStep(m_options.picture));
        break;
    case TestKind::Auto:
        runAuto(record, recorder);
        break;
    }
}

void StationRunner::runAuto(RunRecord& record, kv3::RunRecorder& recorder)
{
    // Before the first line: a second station in this folder would lose its runs.
    m_autoLogOutput.hold();
    StationAutoHost host(m_autoLog, m_autoLogOutput, m_options.printLog, recorder);
    kv3::AutoSequence::Steps steps{
        [this] { return kv3::RfidProcedure(m_terminal, m_prompt).run(); },
        [this] { return kv3::IbuttonProcedure(m_terminal, m_prompt).run(); },
        [this] { return kv3::CardProcedure(m_terminal, m_prompt).run(); },
        [this] { kv3::openDrawer(m_options.drawer); },
    };
    kv3::AutoSequence sequence(std::move(steps), host);
    try {
        sequence.run();
    } catch (const kv3::Kv3Error&) {
        describeAuto(record, sequence.progress());
        recorder.autoProgress(sequence.progress());
        throw;
    }
    describeAuto(record, sequence.progress());
    recorder.finish(sequence.progress(), m_options.drawer);
}

void StationRunner::describeAuto(RunRecord& record, const kv3::AutoRunResult& run) const
{
    QStringList why;
    const auto step = [&](const char* name, const auto& result) {
        if (!result)
            return;
        record.result.insert(QString::fromLatin1(name), fields(*result));
        if (!result->passed())
            why += QStringLiteral("%1: %2").arg(QLatin1String(name), kv3::failureReason(*result));
    };
    step("rfid", run.rfid);
    step("ibutton", run.ibutton);
    step("card", run.card);
    if (run.drawerSent)
        record.result.insert(QStringLiteral("drawer"), m_options.drawer);
    record.passed = run.passed();
    record.reason = why.join(QStringLiteral("; "));
}

} // namespace station

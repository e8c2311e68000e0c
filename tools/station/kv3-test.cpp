// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test: the station runner. The window's tests from a script, with pass or fail
// in numbers; see --help.
#include "base/ProgramSettings.h"
#include "hid/HidController.h"
#include "link/Terminal.h"
#include "printing/PrintRawData.h"
#include "procedures/TimeScale.h"
#include "recording/StationRecording.h"
#include "records/RecordSettings.h"
#include "sim/DemoTerminal.h"
#include "station/CommandOutput.h"
#include "station/Commands.h"
#include "station/ConsolePrompt.h"
#include "station/FixtureShift.h"
#include "station/InterruptWatch.h"
#include "station/ResultOutput.h"
#include "station/RunRecord.h"
#include "station/StationOptions.h"
#include "station/StationRunner.h"
#include "tools/commandline/CommandLine.h"

#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <cstdio>
#include <memory>

namespace {

void print(std::FILE* out, const QString& text)
{
    std::fputs(text.toUtf8().constData(), out);
    std::fflush(out);
}

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, bool needsPainter)
{
    if (!needsPainter)
        return std::make_unique<QCoreApplication>(argc, argv);
    // The picture is painted into the print job; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// One of the commands beside the tests (Commands.h), with the words after its name.
int runCommand(const station::Command& command, const QStringList& words)
{
    station::CommandOutput out(stdout);
    QFile err;
    if (!err.open(stderr, QIODevice::WriteOnly))
        return 2;
    const int status = command.run(words, out, err);
    // A command that failed has said why (an export names the output it could not write).
    if (out.failed() && status != 2) {
        err.write(QStringLiteral("kv3-test: cannot write the output: %1\n").arg(out.reason()).toUtf8());
        return 2;
    }
    return status;
}

// The record settings as the options change them: the operator and the database.
kv3::RecordSettings recordSettings(const station::Options& options)
{
    kv3::RecordSettings settings = kv3::recordSettings(QSettings());
    settings.operatorName = options.operatorName.value_or(settings.operatorName);
    if (!options.database.isEmpty())
        settings.databasePath = options.database;
    return settings;
}

// A serial given is checked whole (an empty one too); without one the runs have no
// unit, unless the settings require one. Empty when the serial can be recorded.
QString serialUsageProblem(const station::Options& options, const kv3::RecordSettings& settings)
{
    if (options.serial)
        return kv3::serialProblem(*options.serial, settings.serialPattern);
    if (QString problem = kv3::runSerialProblem({}, settings); !problem.isEmpty())
        return QStringLiteral("%1: this station requires a serial for each run (--serial SN)").arg(problem);
    return {};
}

// Every fixture of the fixtures file at once, each a runner of this same program.
int runFixtureShift(const QStringList& arguments, const station::Options& options, station::ResultOutput& out)
{
    auto fixtures = station::readFixturesFile(*options.fixtures);
    if (const auto* error = std::get_if<station::UsageError>(&fixtures)) {
        print(stderr, QStringLiteral("kv3-test: %1\n").arg(error->message));
        return 2;
    }
    station::FixtureShift shift(
        std::get<QList<station::Fixture>>(std::move(fixtures)), QCoreApplication::applicationFilePath(),
        station::fixtureRunnerArguments(arguments, options), options.json, out, stderr);
    station::watchInterrupts([&shift](int exitStatus) { shift.interrupt(exitStatus); });
    // One heartbeat for the station: testing while any fixture may be, its runners send none.
    std::unique_ptr<kv3::StationHeartbeat> heartbeat;
    if (!options.noRecord)
        heartbeat = kv3::StationHeartbeat::fromSettings(recordSettings(options));
    if (heartbeat)
        heartbeat->tell(kv3::StationHeartbeat::State::Testing, kv3::nowWithOffset());
    const int status = shift.run();
    if (heartbeat)
        heartbeat->tell(kv3::StationHeartbeat::State::Idle, kv3::nowWithOffset());
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else: a signal in the first milliseconds must not end the
    // program outright, and no file may take the number of a closed standard stream.
    station::reserveStandardStreams();
    station::catchInterrupts();

    QStringList arguments;
    CommandLine commandLine(argc, argv);
    for (int i = 0; i < commandLine.argc(); ++i)
        arguments += argumentText(commandLine.argv()[i]);
    station::ResultOutput out(stdout);
    if (arguments.contains(QStringLiteral("--version"))) {
        if (out.write(kv3::versionText(QStringLiteral("kv3-test"))))
            return 0;
        print(stderr, QStringLiteral("kv3-test: cannot write the version: %1\n").arg(out.reason()));
        return 2;
    }
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        if (out.write(station::helpText()))
            return 0;
        print(stderr, QStringLiteral("kv3-test: cannot write the help: %1\n").arg(out.reason()));
        return 2;
    }
    if (const station::Command* command = station::findCommand(arguments.value(1))) {
        const QCoreApplication app(argc, argv);
        // The window's settings and data folder: ~/.config/kv3-bench/kv3-bench.conf, or
        // kv3-bench.ini beside the program when there are none.
        kv3::useBenchSettings();
        return runCommand(*command, arguments.mid(2));
    }
    const auto parsed = station::parseOptions(arguments);
    if (const auto* error = std::get_if<station::UsageError>(&parsed)) {
        print(stderr, QStringLiteral("kv3-test: %1\n").arg(error->message) + station::usageText());
        return 2;
    }
    const station::Options options = std::get<station::Options>(parsed);

    const auto app = makeApplication(argc, argv, options.test == station::TestKind::Picture);
    kv3::useBenchSettings();
    kv3::setTimeScale(options.timeScale);
    if (options.fixtures)
        return runFixtureShift(arguments, options, out);

    const kv3::RecordSettings recordSettings = ::recordSettings(options);
    kv3::StationRecording recording(
        recordSettings, options.demo ? kv3::RunMode::Demo : kv3::RunMode::Production, !options.noRecord);
    if (!options.noRecord) {
        QString problem = serialUsageProblem(options, recordSettings);
        if (problem.isEmpty())
            problem = recording.identityProblem();
        if (!problem.isEmpty()) {
            print(stderr, QStringLiteral("kv3-test: %1\n").arg(problem));
            return 2;
        }
    }
    // Refused before the terminal is opened: nothing is sent under a profile that
    // cannot judge what it reads.
    recording.setProfile(kv3::profileInForce(QSettings(), options.profile));
    if (const std::optional<kv3::ProfileProblem>& problem = recording.profileProblem()) {
        print(stderr, QStringLiteral("kv3-test: the test profile is refused: %1\n").arg(problem->english()));
        return 2;
    }
    kv3::RunIdentity who = recording.identity();
    who.serial = options.serial.value_or(QString());
    recording.open(qEnvironmentVariableIsSet(station::kShiftRunnerVariable)
                       ? kv3::StationRecording::Heartbeat::None
                       : kv3::StationRecording::Heartbeat::Send);
    QString recordFault; // the first record not kept: exit status 2
    const auto checkRecords = [&] {
        kv3::RecordWriter* writer = recording.writer();
        if (!writer)
            return;
        if (const kv3::StoreStatus fault = writer->waitUntilWritten(); fault && recordFault.isEmpty()) {
            recordFault = fault->message;
            print(stderr, QStringLiteral("kv3-test: the test record was not kept: %1\n").arg(recordFault));
        }
    };

    std::unique_ptr<hid::Backend> backend;
    if (options.demo) {
        auto demo = options.demoSilent ? std::make_unique<hid::SimulatedTerminal>()
                                       : hid::makeDemoTerminal(hid::demoDrift(QSettings()));
        demo->setTimeScale(options.timeScale);
        backend = std::move(demo);
    } else {
        backend = kv3::systemBackend();
    }
    kv3::Terminal terminal(std::move(backend));
    terminal.controller().refresh();
    const QSettings settings;
    terminal.setChoice(options.terminal.value_or(settings.value(kv3::kTerminalChoiceKey).toString()));
    kv3::setRawPrinterName(options.printer.value_or(settings.value(kv3::kRawPrinterKey).toString()));

    station::ConsolePrompt prompt(stderr);
    int interruptStatus = 0;
    station::watchInterrupts([&](int exitStatus) {
        interruptStatus = exitStatus;
        prompt.interrupt();
    });
    // A signal caught while starting up ends the runs before the first one.
    QCoreApplication::processEvents();

    station::StationRunner runner(options, terminal, prompt, recording.sink(), who);
    int passed = 0, failed = 0;
    QString stopError;     // the station is not ready: no further run
    QString namedTerminal; // the terminal last named on standard error
    for (int run = 0; run < options.repeat && !prompt.interrupted(); ++run) {
        station::RunRecord record;
        try {
            record = runner.runOnce();
        } catch (const kv3::Interrupted&) {
            break;
        }
        (record.passed ? passed : failed) += 1;
        // A run reported is a run on disk (or a record said to be lost).
        checkRecords();
        if (!record.terminal.isEmpty() && record.terminal != namedTerminal) {
            namedTerminal = record.terminal;
            print(
                stderr,
                QStringLiteral("kv3-test: terminal %1 (%2)\n").arg(namedTerminal, terminal.lastUsed().node));
        }
        out.write(options.json ? station::jsonLine(record)
                               : (station::readableLine(record) + QLatin1Char('\n')).toUtf8());
        if (!record.error.isEmpty()) {
            stopError = record.error;
            break;
        }
        if (out.failed())
            break; // results nobody can read are not worth testing for
        // A signal during a run that waits for nothing ends the runs here.
        QCoreApplication::processEvents();
    }
    out.write(options.json ? station::jsonSummary(passed, failed, prompt.interrupted())
                           : (station::summaryLine(passed, failed) + QLatin1Char('\n')).toUtf8());
    checkRecords(); // an interrupted run's end
    if (!stopError.isEmpty())
        print(stderr, QStringLiteral("kv3-test: %1\n").arg(stopError));
    if (out.failed()) {
        print(stderr, QStringLiteral("kv3-test: cannot write the results: %1\n").arg(out.reason()));
        return 2;
    }
    if (!stopError.isEmpty())
        return 2;
    if (prompt.interrupted())
        return interruptStatus;
    if (!recordFault.isEmpty())
        return 2;
    return failed == 0 ? 0 : 1;
}

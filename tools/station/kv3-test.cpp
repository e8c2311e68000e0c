// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-test: the station runner. The window's tests from a script, with pass or fail
// in numbers; see --help.
#include "ConsolePrompt.h"
#include "InterruptWatch.h"
#include "ResultOutput.h"
#include "RunRecord.h"
#include "StationOptions.h"
#include "StationRunner.h"
#include "base/ProgramSettings.h"
#include "hid/HidController.h"
#include "link/Terminal.h"
#include "procedures/TimeScale.h"
#include "records/RecordSettings.h"
#include "records/RecordWriter.h"
#include "sim/DemoTerminal.h"
#include "tools/CommandLine.h"
#include "tools/records/ExportCommand.h"
#include "tools/records/HistoryCommand.h"
#include "tools/records/ServerCommands.h"
#include "tools/records/SyncCommand.h"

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

// The settings and the data folder the window uses: ~/.config/kv3-bench/kv3-bench.conf,
// or kv3-bench.ini beside the program when there are none.
void useTheWindowsSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    kv3::useSettingsBesideProgram(QCoreApplication::applicationDirPath());
}

// "kv3-test history ...", "export ...", "sync ...", "server-setup ..." and
// "server-add-station ...".
int runRecordsCommand(const QString& command, const QStringList& words)
{
    QFile out, err;
    if (!out.open(stdout, QIODevice::WriteOnly) || !err.open(stderr, QIODevice::WriteOnly))
        return 2;
    const auto usage = [&](const QString& message, const QString& usageText) {
        err.write(QStringLiteral("kv3-test: %1\n%2").arg(message, usageText).toUtf8());
        return 2;
    };
    if (command == QLatin1String("history")) {
        const auto parsed = records::parseHistoryArguments(words);
        if (const auto* error = std::get_if<records::CommandUsageError>(&parsed))
            return usage(error->message, records::historyUsage());
        return records::runHistory(std::get<records::HistoryArguments>(parsed), out, err);
    }
    if (command == QLatin1String("sync")) {
        const auto parsed = records::parseSyncArguments(words);
        if (const auto* error = std::get_if<records::CommandUsageError>(&parsed))
            return usage(error->message, records::syncUsage());
        return records::runSync(std::get<records::SyncArguments>(parsed), out, err);
    }
    if (command == QLatin1String("server-setup")) {
        const auto parsed = records::parseServerSetupArguments(words);
        if (const auto* error = std::get_if<records::CommandUsageError>(&parsed))
            return usage(error->message, records::serverSetupUsage());
        return records::runServerSetup(std::get<records::ServerSetupArguments>(parsed), out, err);
    }
    if (command == QLatin1String("server-add-station")) {
        const auto parsed = records::parseAddStationArguments(words);
        if (const auto* error = std::get_if<records::CommandUsageError>(&parsed))
            return usage(error->message, records::addStationUsage());
        return records::runAddStation(std::get<records::AddStationArguments>(parsed), out, err);
    }
    const auto parsed = records::parseExportArguments(words);
    if (const auto* error = std::get_if<records::CommandUsageError>(&parsed))
        return usage(error->message, records::exportUsage());
    return records::runExport(std::get<records::ExportArguments>(parsed), out, err);
}

// Who runs the tests and where, from the options over the settings; a serial or name
// that a record cannot take is a usage error.
std::variant<kv3::RunIdentity, station::UsageError> runIdentity(const station::Options& options,
                                                                const kv3::RecordSettings& settings)
{
    kv3::RunIdentity who{options.serial, options.operatorName.value_or(settings.operatorName),
                         settings.station, kv3::softwareVersion(),
                         options.demo ? kv3::RunMode::Demo : kv3::RunMode::Production};
    if (options.noRecord)
        return who;
    if (QString problem = kv3::serialProblem(who.serial, settings.serialPattern); !problem.isEmpty())
        return station::UsageError{problem};
    if (QString problem = kv3::operatorProblem(who.operatorName); !problem.isEmpty())
        return station::UsageError{problem};
    return who;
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
    if (const auto command = station::recordsCommand(arguments)) {
        const QCoreApplication app(argc, argv);
        useTheWindowsSettings();
        return runRecordsCommand(*command, arguments.mid(2));
    }
    const auto parsed = station::parseOptions(arguments);
    if (const auto* error = std::get_if<station::UsageError>(&parsed)) {
        print(stderr, QStringLiteral("kv3-test: %1\n").arg(error->message) + station::usageText());
        return 2;
    }
    const station::Options options = std::get<station::Options>(parsed);

    const auto app = makeApplication(argc, argv, options.test == station::TestKind::Picture);
    useTheWindowsSettings();
    kv3::setTimeScale(options.timeScale);

    const kv3::RecordSettings recordSettings = kv3::recordSettings(QSettings());
    const auto identity = runIdentity(options, recordSettings);
    if (const auto* error = std::get_if<station::UsageError>(&identity)) {
        print(stderr, QStringLiteral("kv3-test: %1\n").arg(error->message));
        return 2;
    }
    // Opened at once, on a thread of its own; a fault shows when the first run is written.
    kv3::NoRecordSink noRecords;
    std::unique_ptr<kv3::RecordWriter> writer;
    if (!options.noRecord)
        writer = std::make_unique<kv3::RecordWriter>(options.database.isEmpty() ? recordSettings.databasePath
                                                                                : options.database);
    kv3::RecordSink& records = writer ? static_cast<kv3::RecordSink&>(*writer) : noRecords;
    QString recordFault; // the first record not kept: exit status 2
    const auto checkRecords = [&] {
        if (!writer)
            return;
        if (const kv3::StoreStatus fault = writer->waitUntilWritten(); fault && recordFault.isEmpty()) {
            recordFault = fault->message;
            print(stderr, QStringLiteral("kv3-test: the test record was not kept: %1\n").arg(recordFault));
        }
    };

    std::unique_ptr<hid::Backend> backend;
    if (options.demo) {
        auto demo = options.demoSilent ? std::make_unique<hid::SimulatedTerminal>() : hid::makeDemoTerminal();
        demo->setTimeScale(options.timeScale);
        backend = std::move(demo);
    } else {
        backend = kv3::systemBackend();
    }
    kv3::Terminal terminal(std::move(backend));
    terminal.controller().refresh();

    station::ConsolePrompt prompt(stderr);
    int interruptStatus = 0;
    station::watchInterrupts([&](int exitStatus) {
        interruptStatus = exitStatus;
        prompt.interrupt();
    });
    // A signal caught while starting up ends the runs before the first one.
    QCoreApplication::processEvents();

    station::StationRunner runner(options, terminal, prompt, records, std::get<kv3::RunIdentity>(identity));
    int passed = 0, failed = 0;
    QString stopError; // the station is not ready: no further run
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

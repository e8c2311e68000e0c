// kv3-test: the station runner. The window's tests from a script, with pass or fail
// in numbers; see --help.
#include "ConsolePrompt.h"
#include "InterruptWatch.h"
#include "ResultOutput.h"
#include "RunRecord.h"
#include "StationOptions.h"
#include "StationRunner.h"
#include "hid/HidController.h"
#include "link/Terminal.h"
#include "procedures/TimeScale.h"
#include "sim/DemoTerminal.h"
#include "tools/CommandLine.h"

#include <QGuiApplication>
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
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        if (out.write(station::helpText()))
            return 0;
        print(stderr, QStringLiteral("kv3-test: cannot write the help: %1\n").arg(out.reason()));
        return 2;
    }
    const auto parsed = station::parseOptions(arguments);
    if (const auto* error = std::get_if<station::UsageError>(&parsed)) {
        print(stderr, QStringLiteral("kv3-test: %1\n").arg(error->message) + station::usageText());
        return 2;
    }
    const station::Options options = std::get<station::Options>(parsed);

    const auto app = makeApplication(argc, argv, options.test == station::TestKind::Picture);
    kv3::setTimeScale(options.timeScale);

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

    station::StationRunner runner(options, terminal, prompt);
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
    return failed == 0 ? 0 : 1;
}

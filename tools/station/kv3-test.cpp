// kv3-test: the station runner. The window's tests from a script, with pass or fail
// in numbers; see --help.
#include "ConsolePrompt.h"
#include "InterruptWatch.h"
#include "RunRecord.h"
#include "StationOptions.h"
#include "StationRunner.h"
#include "base/ErrorText.h"
#include "base/Kv3Error.h"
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
    QStringList arguments;
    CommandLine commandLine(argc, argv);
    for (int i = 0; i < commandLine.argc(); ++i)
        arguments += argumentText(commandLine.argv()[i]);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        print(stdout, station::helpText());
        return 0;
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
    station::watchInterrupts([&prompt] { prompt.interrupt(); });

    station::StationRunner runner(options, terminal, prompt);
    int passed = 0, failed = 0;
    auto summary = [&] {
        if (!options.json)
            print(stdout, station::summaryLine(passed, failed) + QLatin1Char('\n'));
    };
    for (int run = 0; run < options.repeat && !prompt.interrupted(); ++run) {
        try {
            const station::RunRecord record = runner.runOnce();
            (record.passed ? passed : failed) += 1;
            if (options.json) {
                std::fwrite(station::jsonLine(record).constData(), 1, station::jsonLine(record).size(),
                            stdout);
                std::fflush(stdout);
            } else {
                print(stdout, station::readableLine(record) + QLatin1Char('\n'));
            }
        } catch (const kv3::Interrupted&) {
            break;
        } catch (const kv3::Kv3Error& error) {
            print(stderr, QStringLiteral("kv3-test: %1\n").arg(kv3::errorBoxText(error.message())));
            summary();
            return 2;
        }
        // Ctrl+C during a run that waits for nothing ends the runs here.
        QCoreApplication::processEvents();
    }
    summary();
    if (prompt.interrupted())
        return 130;
    return failed == 0 ? 0 : 1;
}

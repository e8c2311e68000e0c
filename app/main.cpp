// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-bench: start-up only. The command line (StartOptions.h) chooses demo mode and
// the folder the window works in; the settings are the report log's access code, the
// test records', and a station's choice of terminal and raw printer queue.
#include "StartOptions.h"
#include "TerminalChoice.h"
#include "UserFolder.h"
#include "base/CommandOptions.h"
#include "base/ProgramSettings.h"
#include "base/Version.h"
#include "forms/ErrorBox.h"
#include "forms/Fonts.h"
#include "forms/MainForm.h"
#include "printing/PrintRawData.h"
#include "translations/Translation.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The options are ASCII, so the narrow arguments do on every system; they are read
// before the application, which --version and --help do not need.
QStringList narrowArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments += QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    const kv3::StartOptions options = kv3::parseStartOptions(narrowArguments(argc, argv));
    if (options.version)
        return kv3::answerStandardOutput("kv3-bench", kv3::versionText(QStringLiteral("kv3-bench")),
                                         "version");
    if (options.help)
        return kv3::answerStandardOutput("kv3-bench", kv3::startHelpText(), "help");

    QApplication app(argc, argv);
    // Before any window: every text they show comes through it.
    kv3::installTranslation(app);
    // Where the settings live: the registry on Windows, ~/.config/kv3-bench/kv3-bench.conf
    // on Linux, or kv3-bench.ini beside the program (ProgramSettings.h).
    kv3::useBenchSettings();
    QCoreApplication::setApplicationVersion(kv3::softwareVersion());
    kv3::installFonts();
    kv3::setRawPrinterName(QSettings().value(kv3::kRawPrinterKey).toString());
    if (options.inDocuments) {
        // The package's sample pictures: Image beside the program (Windows), or
        // share/kv3-bench/Image beside its bin folder (Debian).
        const QDir program(QCoreApplication::applicationDirPath());
        const QString samples = program.exists(QStringLiteral("Image"))
                                    ? program.absoluteFilePath(QStringLiteral("Image"))
                                    : program.absoluteFilePath(QStringLiteral("../share/kv3-bench/Image"));
        kv3::guarded([&] {
            kv3::enterUserFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                 samples);
        });
    }

    // FormCreate runs in here; an error in it is shown before the window is. The
    // prompt window is the main window's own.
    const bool demo = options.demo || kv3::demoModeRequested();
    const kv3::RecordSetup records{kv3::recordSettings(QSettings()),
                                   demo ? kv3::RunMode::Demo : kv3::RunMode::Production};
    const auto KV3 = TKV3::create(kv3::chosenTerminal(demo), kv3::screenDpi(), records);

    KV3->show();
    return app.exec();
}

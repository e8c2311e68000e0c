// kv3-bench: start-up only. No command line is read; demo mode (KV3_DEMO=1) is the
// one switch; the settings are the report log's access code and the test records'.
#include "TerminalChoice.h"
#include "forms/Fonts.h"
#include "forms/MainForm.h"
#include "translations/Translation.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Before any window: every text they show comes through it.
    kv3::installTranslation(app);
    // Where the settings live: ~/.config/kv3-bench/kv3-bench.conf
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    kv3::installFonts();

    // FormCreate runs in here; an error in it is shown before the window is. The
    // prompt window is the main window's own.
    const kv3::RecordSetup records{kv3::recordSettings(QSettings()),
                                   kv3::demoModeRequested() ? kv3::RunMode::Demo : kv3::RunMode::Production};
    const auto KV3 = TKV3::create(kv3::chosenTerminal(), kv3::screenDpi(), records);

    KV3->show();
    return app.exec();
}

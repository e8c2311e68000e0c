// kv3-bench: start-up only. No command line is read; demo mode (KV3_DEMO=1) is the
// one switch, and the report log's access code the one setting.
#include "TerminalChoice.h"
#include "forms/Fonts.h"
#include "forms/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Where the settings live: ~/.config/kv3-bench/kv3-bench.conf
    QCoreApplication::setOrganizationName(QStringLiteral("kv3-bench"));
    QCoreApplication::setApplicationName(QStringLiteral("kv3-bench"));
    kv3::installFonts();

    // FormCreate runs in here; an error in it is shown before the window is. The
    // prompt window is the main window's own.
    const auto KV3 = TKV3::create(kv3::chosenTerminal());

    KV3->show();
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-startup-kv3: the tool's own start-up, as app/main.cpp does it, that prints
// "shown <VmRSS kB>" at the first turn of the event loop after the main window is shown,
// and exits.
#include "ProcStatus.h"
#include "forms/Fonts.h"
#include "forms/MainForm.h"
#include "forms/Message.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv3::installFonts();

    const auto KV3 = TKV3::create();

    KV3->show();
    QTimer::singleShot(0, &app, [&app] {
        std::printf("shown %ld\n", bench::residentKb());
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}

// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-startup-minimal: the yardstick for the tool's start-up, a Qt Widgets program that
// shows one empty window and reports the same way kv3-startup-kv3 does.
#include "ProcStatus.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QTimer::singleShot(0, &app, [&app] {
        std::printf("shown %ld\n", bench::residentKb());
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}

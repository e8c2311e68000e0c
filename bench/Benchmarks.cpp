// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-benchmarks NAME: runs one benchmark and prints its figures (see BenchSupport.h).
#include "Benchmarks.h"

#include "forms/ErrorBox.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A modal box would stall a run that nobody watches.
    kv3::setErrorBoxPresenter([](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    });
    const char* name = argc > 1 ? argv[1] : "";
    if (std::strcmp(name, "handoff") == 0)
        return bench::runHandOff();
    if (std::strcmp(name, "prompt") == 0)
        return bench::runPromptTiming();
    if (std::strcmp(name, "log") == 0)
        return bench::runLogGrowth(false);
    if (std::strcmp(name, "log-shown") == 0)
        return bench::runLogGrowth(true);
    if (std::strcmp(name, "wait") == 0)
        return bench::runWaitingCost();
    if (std::strcmp(name, "idle") == 0)
        return bench::runIdleCost();
    if (std::strcmp(name, "startup") == 0)
        return bench::runStartUp();
    if (std::strcmp(name, "station") == 0)
        return bench::runStation();
    if (std::strcmp(name, "stations") == 0)
        return bench::runParallelStations();
    if (std::strcmp(name, "stations-child") == 0)
        return bench::runStationsChild();
    std::fprintf(stderr,
                 "usage: kv3-benchmarks handoff|prompt|log|log-shown|wait|idle|startup|station|stations\n");
    return 2;
}

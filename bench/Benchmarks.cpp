// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-benchmarks NAME: runs one benchmark and prints its figures (see BenchSupport.h).
#include "Benchmarks.h"

#include "BenchSupport.h"
#include "forms/ErrorBox.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A modal box would stall a run that nobody watches.
    kv3::setErrorBoxPresenter([](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    });
    return bench::runNamed("kv3-benchmarks", argc, argv,
                           {{"handoff", bench::runHandOff},
                            {"prompt", bench::runPromptTiming},
                            {"log", [] { return bench::runLogGrowth(false); }},
                            {"log-shown", [] { return bench::runLogGrowth(true); }},
                            {"wait", bench::runWaitingCost},
                            {"idle", bench::runIdleCost},
                            {"startup", bench::runStartUp},
                            {"station", bench::runStation},
                            {"stations", bench::runParallelStations},
                            {"stations-child", bench::runStationsChild, false}});
}

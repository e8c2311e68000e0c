// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimerLateness.h"

#include "BenchSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <poll.h>

namespace timerlateness {

namespace {

constexpr int kSamples = 40;

double qtTimerMs(std::chrono::milliseconds wait)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const bench::Clock::time_point start = bench::Clock::now();
    timer.start(wait);
    loop.exec();
    return bench::ms(bench::Clock::now() - start);
}

double pollMs(std::chrono::milliseconds wait)
{
    const bench::Clock::time_point start = bench::Clock::now();
    ::poll(nullptr, 0, static_cast<int>(wait.count()));
    return bench::ms(bench::Clock::now() - start);
}

} // namespace

void measureTimers()
{
    for (const std::chrono::milliseconds wait :
         {std::chrono::milliseconds(1), std::chrono::milliseconds(12)}) {
        std::vector<double> qt, plain;
        for (int i = 0; i < kSamples; ++i) {
            qt.push_back(qtTimerMs(wait) - static_cast<double>(wait.count()));
            plain.push_back(pollMs(wait) - static_cast<double>(wait.count()));
        }
        const std::string length = std::to_string(wait.count()) + " ms wait";
        bench::printRow(length + ", Qt precise timer: late by, median", bench::summarize(qt).median, "ms",
                        kSamples);
        bench::printRow(length + ", poll(): late by, median", bench::summarize(plain).median, "ms", kSamples);
    }
}

} // namespace timerlateness

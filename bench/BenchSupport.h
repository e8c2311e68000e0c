// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the benchmarks: summaries of samples and the one output format.
//
// Every figure is one line on stdout, "figure|value|unit|samples", which scripts/bench
// gathers into its table.
#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QObject;

namespace bench {

using Clock = std::chrono::steady_clock;

// One benchmark of a program: the name its command line gives and what runs it.
struct Named
{
    const char* name;
    std::function<int()> run;
    bool inUsage = true; // false: a part another benchmark starts, not one to name
};

// Runs the benchmark that argv[1] names and returns its exit status; with none, or a
// name not in table, prints "Usage: PROGRAM a|b|..." from the table and returns 2.
int runNamed(const char* program, int argc, char** argv, std::initializer_list<Named> table);

// Milliseconds as a double, for durations well below one.
inline double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Summary
{
    double median = 0;
    double p99 = 0;
    double max = 0;
    size_t samples = 0;
};

// Nearest-rank percentiles, so that p99 of 50 samples is the largest and never an
// interpolation between two runs.
Summary summarize(std::vector<double> samples);
double percentile(const std::vector<double>& sorted, double fraction);

void printRow(const std::string& figure, double value, const std::string& unit, size_t samples);
// Three rows: "<figure>, median", "<figure>, p99", "<figure>, max".
void printSummary(const std::string& figure, const Summary& summary, const std::string& unit);

// The tool's folder on a bench PC, made the current directory for as long as this
// lives: a picture folder "Image" with one test picture.
class ToolFolder
{
public:
    ToolFolder();
    ~ToolFolder();

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Runs the event loop until the object emits signal, or the time is up; false then.
template <class Object, class Signal>
bool waitForSignal(Object* sender, Signal signal, std::chrono::milliseconds timeout);

} // namespace bench

#include <QEventLoop>
#include <QTimer>

template <class Object, class Signal>
bool bench::waitForSignal(Object* sender, Signal signal, std::chrono::milliseconds timeout)
{
    QEventLoop loop;
    bool fired = false;
    QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return fired;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunCost.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <stdexcept>

namespace runcost {

namespace {

constexpr double kScale = 0.01;
// An RFID run with a card on the reader: the first prompt's 1200 ms, then the reply
// closes the second one 100 ms after it came.
constexpr double kWaitsMs = (1200 + 100) * kScale;
constexpr int kRuns = 41;
// Processes of the same runner in one guest differ by several ms (the host's own load
// reaches the one emulated CPU), so there are enough of them for a median, and the
// lowest of the runs' own durations is shown beside it: noise only adds. The wall
// figure also carries the spread of two processes' start-up, divided by 40.
constexpr int kProcesses = 7;

struct Process
{
    double wallMs = 0;
    std::vector<double> durationsMs; // each run's own duration_ms, in order
};

Process runKv3Test(const QString& kv3Test, const QString& node, int runs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer wall;
    wall.start();
    process.start(kv3Test,
                  {QStringLiteral("--no-record"), QStringLiteral("--json"), QStringLiteral("--terminal"),
                   node, QStringLiteral("--time-scale"), QString::number(kScale), QStringLiteral("--repeat"),
                   QString::number(runs), QStringLiteral("rfid")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        throw std::runtime_error("kv3-test did not pass: " + process.errorString().toStdString());
    Process result;
    result.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QJsonObject run = QJsonDocument::fromJson(line).object();
        if (run.contains(QStringLiteral("duration_ms")))
            result.durationsMs.push_back(run.value(QStringLiteral("duration_ms")).toDouble());
    }
    if (static_cast<int>(result.durationsMs.size()) != runs)
        throw std::runtime_error("kv3-test printed fewer runs than asked");
    return result;
}

double median(std::vector<double> samples)
{
    return bench::summarize(std::move(samples)).median;
}

} // namespace

void measureRuns(const QString& kv3Test, const QString& node)
{
    std::vector<double> perRunWall, perRunOwn, firstExtra, processOnly;
    for (int i = 0; i < kProcesses; ++i) {
        const Process one = runKv3Test(kv3Test, node, 1);
        const Process many = runKv3Test(kv3Test, node, kRuns);
        // Wall time: the later runs of a process, with all that the runner does between them.
        perRunWall.push_back((many.wallMs - one.wallMs) / (kRuns - 1) - kWaitsMs);
        const std::vector<double> later(many.durationsMs.begin() + 1, many.durationsMs.end());
        perRunOwn.push_back(median(later) - kWaitsMs);
        firstExtra.push_back(many.durationsMs.front() - median(later));
        processOnly.push_back(one.wallMs - one.durationsMs.front());
    }
    const std::string figure = "kv3-test rfid, time scale 0.01";
    bench::printRow(figure + ": per run beyond the waits (wall, runs 2-41)", median(perRunWall), "ms",
                    kProcesses * (kRuns - 1));
    bench::printRow(figure + ": per run beyond the waits (duration_ms, median of runs 2-41)",
                    median(perRunOwn), "ms", kProcesses * (kRuns - 1));
    bench::printRow(figure + ": per run beyond the waits (duration_ms, lowest process)",
                    *std::min_element(perRunOwn.begin(), perRunOwn.end()), "ms", kProcesses * (kRuns - 1));
    bench::printRow(figure + ": first run beyond a later one (duration_ms)", median(firstExtra), "ms",
                    kProcesses);
    bench::printRow(figure + ": process start and end around one run (wall)", median(processOnly), "ms",
                    kProcesses);
}

} // namespace runcost

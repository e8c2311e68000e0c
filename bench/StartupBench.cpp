// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, measured from outside: spawn to the child's "shown" line, for the tool and
// for an empty Qt Widgets window, interleaved so that both see the same machine.
#include "BenchSupport.h"
#include "Benchmarks.h"

#include <QCoreApplication>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

struct Launch
{
    double ms = -1;
    double residentMiB = -1;
};

Launch launch(const std::string& program)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Launch result;
    if (failed == 0) {
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        const Clock::time_point shown = Clock::now();
        if (line.rfind("shown ", 0) == 0) {
            result.ms = ms(shown - start);
            result.residentMiB = std::stod(line.substr(6)) / 1024.0;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(out[0]);
    return result;
}

} // namespace

int runStartUp()
{
    constexpr int kRuns = 10;
    const std::string dir = QCoreApplication::applicationDirPath().toStdString();
    const std::string kv3 = dir + "/kv3-startup-kv3";
    const std::string minimal = dir + "/kv3-startup-minimal";

    const ToolFolder folder;

    launch(kv3); // warms the page cache for both, outside the samples
    launch(minimal);
    std::vector<double> kv3Ms, kv3Mib, minimalMs, minimalMib;
    for (int i = 0; i < kRuns; ++i) {
        for (auto [program, times, sizes] :
             {std::tuple{&kv3, &kv3Ms, &kv3Mib}, std::tuple{&minimal, &minimalMs, &minimalMib}}) {
            const Launch l = launch(*program);
            if (l.ms < 0)
                return 1;
            times->push_back(l.ms);
            sizes->push_back(l.residentMiB);
        }
    }
    const double kv3Time = summarize(kv3Ms).median, minimalTime = summarize(minimalMs).median;
    const double kv3Size = summarize(kv3Mib).median, minimalSize = summarize(minimalMib).median;
    printRow("start-up to shown: KV3, median", kv3Time, "ms", kRuns);
    printRow("start-up to shown: empty window, median", minimalTime, "ms", kRuns);
    printRow("start-up to shown: ratio", kv3Time / minimalTime, "x", kRuns);
    printRow("VmRSS when shown: KV3, median", kv3Size, "MiB", kRuns);
    printRow("VmRSS when shown: empty window, median", minimalSize, "MiB", kRuns);
    printRow("VmRSS when shown: ratio", kv3Size / minimalSize, "x", kRuns);
    return 0;
}

} // namespace bench

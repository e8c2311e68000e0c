// SPDX-License-Identifier: GPL-3.0-or-later
// What the kernel says about this process, for the benchmarks' memory and CPU figures.
#pragma once

#include <fstream>
#include <string>
#include <sys/resource.h>

namespace bench {

// Resident set size in kB (VmRSS of /proc/self/status); -1 when it cannot be read.
inline long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// User plus system CPU time of the whole process, all threads, in seconds.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace bench

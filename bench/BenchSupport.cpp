// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"

#include <QDir>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace bench {

int runNamed(const char* program, int argc, char** argv, std::initializer_list<Named> table)
{
    const char* name = argc > 1 ? argv[1] : "";
    std::string names;
    for (const Named& benchmark : table) {
        if (std::strcmp(name, benchmark.name) == 0)
            return benchmark.run();
        if (benchmark.inUsage)
            names += (names.empty() ? "" : "|") + std::string(benchmark.name);
    }
    std::fprintf(stderr, "Usage: %s %s\n", program, names.c_str());
    return 2;
}

double percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

Summary summarize(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    Summary s;
    s.samples = samples.size();
    if (samples.empty())
        return s;
    const size_t n = samples.size();
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.p99 = percentile(samples, 0.99);
    s.max = samples.back();
    return s;
}

void printRow(const std::string& figure, double value, const std::string& unit, size_t samples)
{
    std::printf("%s|%.4g|%s|%zu\n", figure.c_str(), value, unit.c_str(), samples);
    std::fflush(stdout);
}

void printSummary(const std::string& figure, const Summary& summary, const std::string& unit)
{
    printRow(figure + ", median", summary.median, unit, summary.samples);
    printRow(figure + ", p99", summary.p99, unit, summary.samples);
    printRow(figure + ", max", summary.max, unit, summary.samples);
}

ToolFolder::ToolFolder() : m_previous(QDir::currentPath())
{
    QDir(m_dir.path()).mkdir(QStringLiteral("Image"));
    QImage picture(576, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.save(m_dir.filePath(QStringLiteral("Image/TEST.BMP")), "BMP");
    QDir::setCurrent(m_dir.path());
}

ToolFolder::~ToolFolder()
{
    QDir::setCurrent(m_previous);
}

} // namespace bench

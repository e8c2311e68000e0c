// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeScale.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kv3 {

namespace {
double g_timeScale = 1.0;
}

void setTimeScale(double factor)
{
    g_timeScale = factor > 0.0 ? factor : 1.0;
}

double timeScale()
{
    return g_timeScale;
}

int scaledMilliseconds(uint32_t nominalMs)
{
    if (nominalMs == 0)
        return 0;
    // QTimer takes an int; 2^31 ms is more than 24 days, longer than any wait means.
    const double real = std::round(static_cast<double>(nominalMs) * g_timeScale);
    return static_cast<int>(std::clamp(real, 1.0, static_cast<double>(INT_MAX)));
}

} // namespace kv3

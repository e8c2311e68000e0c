// SPDX-License-Identifier: GPL-3.0-or-later
// Stretching of the prompt's time-outs, so that tests of the 11-second waits run in
// milliseconds. The window never changes the scale; the station runner does only when
// told to (kv3-test --time-scale, for testing the runner itself).
#pragma once

#include <cstdint>

namespace kv3 {

// Multiplies every interval that a PromptTimer hands to its QTimer. 1.0 by default.
void setTimeScale(double factor);
double timeScale();

// The real milliseconds for a nominal interval: rounded to nearest, and never below
// 1 ms for a non-zero interval, so that a short time-out still means "soon" and not "off".
int scaledMilliseconds(uint32_t nominalMs);

} // namespace kv3

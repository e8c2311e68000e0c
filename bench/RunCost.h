// SPDX-License-Identifier: GPL-3.0-or-later
// What one kv3-test run costs beyond the waits its test specifies: kv3-test run as a
// station would run it, against the terminal on a node, under the test-only time
// scale so that the waits are short beside what is measured. The terminal must
// answer each RFID request at once with a card.
// Errors: a kv3-test that does not start, fails or prints no run throws std::runtime_error.
#pragma once

#include <QString>

namespace runcost {

// Prints the figures (BenchSupport.h's rows).
void measureRuns(const QString& kv3Test, const QString& node);

} // namespace runcost

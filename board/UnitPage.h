// SPDX-License-Identifier: GPL-3.0-or-later
// A unit's page: every run of a serial on any station, newest first, each with its
// steps, readings, limits and verdicts; demo runs among them, marked by their mode. The
// serial reaches the query only as a bound value.
#pragma once

#include "BoardTexts.h"
#include "records/StoreError.h"

#include <QJsonObject>

namespace kv3 {
class LineConnection;
}

namespace board {

// The most runs a unit's page lists.
inline constexpr int kUnitPageRuns = 100;

// {"serial", "runs": [shownRunJson of each, newest first], "more": whether it has runs
// beyond the kUnitPageRuns newest}.
kv3::StoreResult<QJsonObject> unitPage(kv3::LineConnection& connection, const QString& serial,
                                       Language language);

} // namespace board

// SPDX-License-Identifier: GPL-3.0-or-later
// The line as the board shows it, read from the line's server: a tile per station (the
// stations the server lists, and any that sent runs) with its last unit's serial and
// verdict, its units and first-pass yield today (the station's own calendar day) and
// its last failure. Production runs only: a demo run tests no unit. Every query is
// parameterised; nothing a browser sends reaches their text.
#pragma once

#include "records/StoreError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace kv3 {
class LineConnection;
}

namespace board {

// Every station's tile, by name: {"station", "serial", "outcome", "time", "units",
// "passedFirstTime", "yield", "failureReason" (as recorded, English), "failureReasonShown"
// (in the installed translation), "failureSerial", "failureTime"}; a
// station with no production run has only "station", "units" and "passedFirstTime".
kv3::StoreResult<QJsonArray> stationTiles(kv3::LineConnection& connection);
// The tile of the station that sent the run runId; none when no such production run is
// there (a demo run).
kv3::StoreResult<std::optional<QJsonObject>> tileOfRun(kv3::LineConnection& connection, const QString& runId);

} // namespace board

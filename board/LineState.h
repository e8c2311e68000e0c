// SPDX-License-Identifier: GPL-3.0-or-later
// The line as the board shows it, read from the line's server: a tile per station (the
// stations the server lists, and any that sent runs) with its last unit's serial and
// verdict, its units and first-pass yield today (the station's own calendar day) and
// its last failure, and what its heartbeat says: testing, idle, or not heard from.
// Production runs only: a demo run tests no unit. Every query is
// parameterised; nothing a browser sends reaches their text.
#pragma once

#include "records/RecordSettings.h"
#include "records/StoreError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace kv3 {
class LineConnection;
}

namespace board {

// How long a station may go unheard before its tile says so: three heartbeats of the
// stations' default interval.
inline constexpr std::chrono::milliseconds kDefaultSilentAfter = 3 * kv3::kDefaultHeartbeatInterval;

// Every station's tile, by name: {"station", "serial", "outcome", "time", "units",
// "passedFirstTime", "yield", "failureReason" (as recorded, English), "failureReasonShown"
// (in the installed translation), "failureSerial", "failureTime", "state", "stateSince"};
// a station with no production run has no "serial", "outcome", "time" or "yield", one
// without a failure no "failure…". "state" is what the station's heartbeat said,
// "testing" or "idle", with "stateSince" the station's time it began; or "silent" when
// no heartbeat came for silentAfter, "stateSince" the time it was last heard (none when
// it never was). Every station the server lists, that sent a production run or a
// heartbeat has a tile.
kv3::StoreResult<QJsonArray> stationTiles(kv3::LineConnection& connection,
                                          std::chrono::milliseconds silentAfter = kDefaultSilentAfter);
// The tile of the station that sent the run runId; none when no such production run is
// there (a demo run).
kv3::StoreResult<std::optional<QJsonObject>>
tileOfRun(kv3::LineConnection& connection, const QString& runId,
          std::chrono::milliseconds silentAfter = kDefaultSilentAfter);
// The station's tile; none when the server knows no such station.
kv3::StoreResult<std::optional<QJsonObject>>
tileOfStation(kv3::LineConnection& connection, const QString& station,
              std::chrono::milliseconds silentAfter = kDefaultSilentAfter);
// The stations whose last heartbeat is older than silentAfter, by name.
kv3::StoreResult<QStringList> silentStations(kv3::LineConnection& connection,
                                             std::chrono::milliseconds silentAfter);

} // namespace board

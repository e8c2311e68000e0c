// SPDX-License-Identifier: GPL-3.0-or-later
// The line's server: its tables (runs, steps, measurements, stations, schema_version),
// the views first_pass_yield and demo_first_pass_yield, and who may do what. Stations log in as their own
// role in the group kv3_stations, which may only insert, and only rows of runs whose station is that role's
// name (row-level security); viewers (kv3_viewers) may only read.
//
// For other programs: a run's UUID is runs.id, its unit runs.serial, its station
// runs.station; times are timestamptz with the station's offset from UTC (seconds) in
// runs.utc_offset_s; first_pass_yield has one row per day (the station's calendar) and
// station: units, passed_first_time, yield, of production runs only (no run of a
// station that was not ready); demo_first_pass_yield the same of demo runs. Each run
// committed notifies the channel kRunsChannel with its id (LISTEN kv3_runs).
// station_heartbeats has a row per station that said it is alive: state ('testing' or
// 'idle'), since (the station's clock, its offset in utc_offset_s) and last_heard (the
// server's clock); a station writes only its own row (row-level security).
// The control charts' figures, for viewers: individuals_chart(station, step, reading,
// unit, first_runs = 30, since_day = null, until_day = null) gives one row (runs, centre,
// average_moving_range, lower_control_limit, upper_control_limit,
// moving_range_upper_limit) over the station's first production runs of the reading, or
// those of the days given (the station's calendar, inclusive), none below two runs;
// failing_per_day has one row per station, test and day: runs, failed (did not pass),
// proportion, and the p-chart's centre and limits, of production runs (none the
// operator stopped nor of a station that was not ready).
#pragma once

#include "records/StoreError.h"

#include <QString>

namespace kv3 {

class LineConnection;

inline constexpr int kLatestServerSchemaVersion = 11;
inline const QString kStationsGroup = QStringLiteral("kv3_stations");
inline const QString kViewersGroup = QStringLiteral("kv3_viewers");
inline const QString kRunsChannel = QStringLiteral("kv3_runs");
// Each station's heartbeat written notifies this channel with the station's name.
inline const QString kHeartbeatsChannel = QStringLiteral("kv3_heartbeats");

// Makes or brings up to date the tables, the view, the two group roles and their
// rights, in one transaction. What it did ("made at version 1", "up to date at version
// 1", "brought from version 1 to 2"), or the fault. Refuses a database of a newer version.
// An earlier version than the latest is made for the tests of the moves between them.
// With a line's name, the server is that line's (LineIdentity.h), in the same transaction.
StoreResult<QString> setUpServer(LineConnection& connection, int target = kLatestServerSchemaVersion,
                                 const QString& line = {});

// Makes the login role name in the stations' group (or gives an existing one a new
// password) and lists it among the stations. The name must be the station's setting
// records/station.
// An existing station's role gets the new password (renewed, when given, says so); a role
// that is there but no station's is refused.
StoreStatus addStation(LineConnection& connection, const QString& name, const QString& password,
                       bool* renewed = nullptr);
// Why a name cannot be a station's role (empty when it can).
QString stationNameProblem(const QString& name);

// The server's schema version; 0 before setUpServer.
StoreResult<int> serverSchemaVersion(LineConnection& connection);

} // namespace kv3

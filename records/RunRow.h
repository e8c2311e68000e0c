// SPDX-License-Identifier: GPL-3.0-or-later
// A run read back from a row of a run query, in the station's file and on the line's
// server alike: the two differ only in how the run's id is kept.
#pragma once

#include "Record.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kv3 {

// The time utcMs (ms since the epoch) as the clock of a station offsetS seconds east
// of UTC showed it.
QDateTime timeOf(qint64 utcMs, int offsetS);

// The run whose columns start at `first`: serial, operator, station, version, mode,
// test, start (ms since the epoch), UTC offset (s), duration (ms), outcome (null while
// the run is unfinished) and reason.
TestRun runFromColumns(const QSqlQuery& row, int first, const QUuid& id);

} // namespace kv3

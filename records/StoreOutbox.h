// SPDX-License-Identifier: GPL-3.0-or-later
// The station's record file as the outbox of the line's server: its finished runs not
// yet on the server are the backlog, oldest first. A run is marked sent only after the
// server has committed it (line/Outbox.h sends them).
#pragma once

#include "Record.h"
#include "StoreError.h"

#include <QList>

namespace kv3 {

class RecordStore;

// How many finished runs are not on the server yet.
StoreResult<qint64> backlogSize(RecordStore& store);
// The oldest runs of the backlog recorded as from station, with their steps and
// measurements. The backlog's other runs are held back (HeldRuns.h): the server takes
// from a station only the runs of its own name.
StoreResult<QList<TestRun>> unsentRuns(RecordStore& store, int limit, const QString& station);
// Marks the runs sent, all or none.
StoreStatus markSent(RecordStore& store, const QList<QUuid>& runs);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// The station's record database as the outbox of the line's server: its finished runs
// not yet on the server are the backlog, oldest first. A run is marked sent only after
// the server has committed it; a run sent twice (an acknowledgement lost before the
// mark) is stored once there, as the server keeps runs by their UUID.
#pragma once

#include "records/Record.h"
#include "records/StoreError.h"

#include <QList>

namespace kv3 {

class RecordStore;
class LineConnection;

// How many finished runs are not on the server yet.
StoreResult<qint64> backlogSize(RecordStore& store);
// The oldest runs of the backlog recorded as from station, with their steps and
// measurements. The backlog's other runs are held back (HeldRuns.h): the server takes
// from a station only the runs of its own name.
StoreResult<QList<TestRun>> unsentRuns(RecordStore& store, int limit, const QString& station);
StoreStatus markSent(RecordStore& store, const QList<QUuid>& runs);

// Inserts the runs with their steps and measurements in one transaction; a run the
// server already has is left as it is there (ServerBatch.h, where it is in two halves).
StoreStatus sendRuns(LineConnection& server, const QList<TestRun>& runs);

// Sends the oldest batch of the backlog that the server takes from this station (runs
// of the name it logs in as) and marks it sent: how many runs went (0 when none is
// left to send, held runs apart), or the fault (nothing is marked then).
StoreResult<int> forwardBatch(RecordStore& store, LineConnection& server, int batchSize);

} // namespace kv3

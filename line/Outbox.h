// SPDX-License-Identifier: GPL-3.0-or-later
// Sending the station's outbox (records/StoreOutbox.h) to the line's server. A run sent
// twice (an acknowledgement lost before the mark) is stored once there, as the server
// keeps runs by their UUID.
#pragma once

#include "records/StoreOutbox.h"

namespace kv3 {

class LineConnection;

// Inserts the runs with their steps and measurements in one transaction; a run the
// server already has is left as it is there (ServerBatch.h, where it is in two halves).
StoreStatus sendRuns(LineConnection& server, const QList<TestRun>& runs);

// Sends the oldest batch of the backlog that the server takes from this station (runs
// of the name it logs in as) and marks it sent: how many runs went (0 when none is
// left to send, held runs apart), or the fault (nothing is marked then).
StoreResult<int> forwardBatch(RecordStore& store, LineConnection& server, int batchSize);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Outbox.h"

#include "LineConnection.h"
#include "ServerBatch.h"

namespace kv3 {

StoreStatus sendRuns(LineConnection& server, const QList<TestRun>& runs)
{
    return sendBatch(server, serverBatch(runs));
}

StoreResult<int> forwardBatch(RecordStore& store, LineConnection& server, int batchSize)
{
    const StoreResult<QList<TestRun>> runs = unsentRuns(store, batchSize, server.address().userName());
    if (!runs)
        return runs.error();
    if (runs->isEmpty())
        return 0;
    if (auto error = sendRuns(server, runs.value()))
        return *error;
    QList<QUuid> ids;
    ids.reserve(runs->size());
    for (const TestRun& run : runs.value())
        ids.append(run.id);
    if (auto error = markSent(store, ids))
        return *error;
    return int(ids.size());
}

} // namespace kv3

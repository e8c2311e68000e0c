// SPDX-License-Identifier: GPL-3.0-or-later
// A batch of finished runs as the line's server takes it: one transaction of three
// inserts (runs, steps, measurements), each with its table's rows as one typed array
// per column, so that any number of runs costs three statements. A run, step or
// measurement the server already has is left as it is there (a batch sent again after
// a lost acknowledgement is accepted).
#pragma once

#include "records/Record.h"
#include "records/StoreError.h"

#include <QList>
#include <QStringList>

namespace kv3 {

class LineConnection;

// The three statements' arrays (array literals, one per column; none for a table
// without rows).
struct ServerBatch
{
    QStringList runs, steps, measurements;
};

ServerBatch serverBatch(const QList<TestRun>& runs);
// All of the batch or, on a fault, none of it.
StoreStatus sendBatch(LineConnection& server, const ServerBatch& batch);

} // namespace kv3

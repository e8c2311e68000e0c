// SPDX-License-Identifier: GPL-3.0-or-later
// Where the records window and the exports read, by its address: the line's server or
// a station's record file.
#pragma once

#include "records/RecordSource.h"

namespace kv3 {

// A server's URI (postgresql://...) opens the server, anything else a record file for
// reading.
bool isServerUri(const QString& where);
StoreResult<std::unique_ptr<RecordSource>> openRecordSource(const QString& where);

} // namespace kv3

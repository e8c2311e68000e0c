// SPDX-License-Identifier: GPL-3.0-or-later
// The record database's tables, and the migrations that bring a file of any earlier
// version up to the latest. The table schema_version holds the file's version.
#pragma once

#include "StoreError.h"

namespace kv3 {

class SqliteConnection;

inline constexpr int kLatestSchemaVersion = 4;

// Brings the file up to the latest version in one transaction (an empty file gets the
// tables): nothing changes when a step fails. Refuses a file of a newer version, and an
// SQLite file of another program.
StoreStatus migrateSchema(SqliteConnection& connection);
// Refuses another program's SQLite file and a newer version's, changing nothing: run
// before the file is switched to the write-ahead log.
StoreStatus refuseForeignFile(SqliteConnection& connection);
// For reading: the file is a record database this software can read. A file of an
// earlier version is read as it stands, without a change (its runs have no profile, its
// readings are unchecked); it is brought up to date only when it is written.
StoreStatus checkSchema(SqliteConnection& connection);

} // namespace kv3

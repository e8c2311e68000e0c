// SPDX-License-Identifier: GPL-3.0-or-later
// The line's name, as its server keeps it (the one-row table line_identity): every run
// the server takes gets it in runs.line from the server itself (a trigger), never from
// the station, so that a plant's server receiving several lines' runs tells them apart.
// A server without a name keeps runs.line as it came (empty from a station; the line's
// own name where a plant received the run from its line).
#pragma once

#include "records/StoreError.h"

#include <QString>

namespace kv3 {

class LineConnection;

// Why name cannot be a line's name (empty when it can): it names a subscription on a
// plant's server, so it is a PostgreSQL name of at most 63 bytes, and printable.
QString lineNameProblem(const QString& name);

// The line's name on this server; empty when it has none (or its records are older
// than lines' names).
StoreResult<QString> lineName(LineConnection& connection);

// Gives the server the line's name, inside the caller's transaction, and every run
// already there the same name. What it did ("the line \"line-1\"", "named the line
// \"line-1\"", with the runs named), or the fault: a server named otherwise keeps its
// name, since runs at a plant carry it.
StoreResult<QString> nameLine(LineConnection& connection, const QString& name);

} // namespace kv3

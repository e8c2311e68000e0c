// SPDX-License-Identifier: GPL-3.0-or-later
// "sync [--status] [--db PATH] [--server URI]": sends the station's backlog to the
// line's server now and says how many runs went; with --status, only says how many
// finished runs are not on the server yet. One of kv3-test's commands (Commands.h).
#pragma once

#include "HistoryCommand.h"

namespace station {

struct SyncArguments
{
    bool statusOnly = false;
    QString database; // empty: the setting records/database, else the default file
    QString server;   // empty: the setting records/server
};

std::variant<SyncArguments, UsageError> parseSyncArguments(const QStringList& words);
QString syncUsage();

// Exit status: 0 when the backlog went (or, with --status, was counted); 2 when no
// server is set, the database cannot be read or the server refused or did not answer
// (what went before the fault stays sent).
int runSync(const SyncArguments& arguments, QIODevice& out, QIODevice& err);

} // namespace station

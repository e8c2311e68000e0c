// SPDX-License-Identifier: GPL-3.0-or-later
// "sync [--status | --reassign | --set-aside] [--from STATION] [--db PATH] [--server URI]":
// sends the station's backlog to the line's server now and says how many runs went; with
// --status, only says how many finished runs are not on the server yet. Runs the server
// will not take from this station (recorded under another station's name, HeldRuns.h)
// are held back and named; --reassign gives them this station's name (the one it logs
// in as) and sends them, --set-aside keeps them in the file and off the server for good,
// both recorded in the file; --from limits either to the runs of one recorded station.
// One of kv3-test's commands (Commands.h).
#pragma once

#include "HistoryCommand.h"
#include "records/HeldRuns.h"

#include <optional>

namespace station {

struct SyncArguments
{
    bool statusOnly = false;
    std::optional<kv3::HeldChange> change;
    QString from;     // empty: the held runs of every recorded station
    QString database; // empty: the setting records/database, else the default file
    QString server;   // empty: the setting records/server
};

std::variant<SyncArguments, UsageError> parseSyncArguments(const QStringList& words);
QString syncUsage();

// Exit status: 0 when the backlog went (or, with --status, was counted); 1 when all
// went but the held runs, which are named with the ways to bring them in; 2 when no
// server is set, the database cannot be read or the server refused or did not answer
// (what went before the fault stays sent).
int runSync(const SyncArguments& arguments, QIODevice& out, QIODevice& err);

} // namespace station

// SPDX-License-Identifier: GPL-3.0-or-later
// The administrator's commands for the line's server, two of kv3-test's commands
// (Commands.h):
//   server-setup URI [--line NAME]  makes or brings up to date the tables and the roles,
//                                 and names the line (every run on it carries the name)
//   server-add-station URI NAME   makes the station's login role with a new password
//                                 and prints the line for the station's password file
// URI logs in as a role that may make tables and roles (its password from the
// administrator's password file).
#pragma once

#include "HistoryCommand.h"

namespace station {

struct ServerSetupArguments
{
    QString uri;
    QString line; // the line's name (--line); empty: the server's name stays as it is
};

struct AddStationArguments
{
    QString uri;
    QString station;
};

std::variant<ServerSetupArguments, UsageError> parseServerSetupArguments(const QStringList& words);
std::variant<AddStationArguments, UsageError> parseAddStationArguments(const QStringList& words);
QString serverSetupUsage();
QString addStationUsage();

// Exit status 0 when done, 2 on a fault (printed on err).
int runServerSetup(const ServerSetupArguments& arguments, QIODevice& out, QIODevice& err);
int runAddStation(const AddStationArguments& arguments, QIODevice& out, QIODevice& err);

} // namespace station

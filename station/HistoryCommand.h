// SPDX-License-Identifier: GPL-3.0-or-later
// "history SN [--db PATH|URI] [--line NAME] [--json]": one unit's runs, newest first,
// one line each, or one JSON line each (with their steps), from a station's file or a
// line's or plant's server. One of kv3-test's commands (Commands.h).
#pragma once

#include "UsageError.h"
#include "records/RecordSource.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <variant>

class QIODevice;

namespace station {

struct HistoryArguments
{
    QString serial;
    QString database; // empty: the setting records/database, else the default file; or a server's URI
    bool json = false;
    QString line; // only the runs of this line (a plant's server)
};

// The words after "history".
std::variant<HistoryArguments, UsageError> parseHistoryArguments(const QStringList& words);
QString historyUsage();

// Prints the history to out and any fault to err. Exit status: 0 when the unit has
// runs, 1 when it has none, 2 when the database cannot be read.
int runHistory(const HistoryArguments& arguments, QIODevice& out, QIODevice& err);

// The database a command reads: the one given, else the settings' (the caller has set
// the organization and application name, as for the window).
QString databaseToRead(const QString& given);

// Where a command reads runs: a station's file, or a server by its URI; a line's name
// (--line) only on a server, since a station's file holds none. Null, the fault printed
// on err, when it cannot be read.
std::unique_ptr<kv3::RecordSource> openRunsToRead(const QString& where, const QString& line, QIODevice& err);

} // namespace station

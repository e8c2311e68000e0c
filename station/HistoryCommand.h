// SPDX-License-Identifier: GPL-3.0-or-later
// "history SN [--db PATH] [--json]": one unit's runs, newest first, one line each, or
// one JSON line each (with their steps). One of kv3-test's commands (Commands.h).
#pragma once

#include "UsageError.h"

#include <QString>
#include <QStringList>
#include <variant>

class QIODevice;

namespace station {

struct HistoryArguments
{
    QString serial;
    QString database; // empty: the setting records/database, else the default file
    bool json = false;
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

} // namespace station

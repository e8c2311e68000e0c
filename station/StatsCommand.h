// SPDX-License-Identifier: GPL-3.0-or-later
// "stats [--db PATH] [--station NAME] [--baseline CHOICE] [--per-hour] [--demo] [--json]":
// the control chart's state of each station's reader and numeric reading (its baseline
// and limits, the capability, and the signals with their runs) and the p-chart of each
// station and test (the proportion failing per day or hour, the periods above their
// limit). One of kv3-test's commands (Commands.h).
#pragma once

#include "UsageError.h"

#include <QString>
#include <QStringList>
#include <variant>

class QIODevice;

namespace station {

struct StatsArguments
{
    QString database; // empty: the setting records/database, else the default file
    QString station;  // empty: every station with records
    // A new baseline to choose and keep ("first:N", "dates:FROM..TO", "last-30-days");
    // empty: the kept one.
    QString baseline;
    bool demo = false;    // the demo runs' charts instead of production's
    bool perHour = false; // the p-chart per hour instead of per day
    bool json = false;
};

std::variant<StatsArguments, UsageError> parseStatsArguments(const QStringList& words);
QString statsUsage();

// Prints the state to out and any fault to err. Exit status: 0 when no signal is open,
// 1 while one is (a line script can stop the line on it), 2 when the records cannot be
// read.
int runStats(const StatsArguments& arguments, QIODevice& out, QIODevice& err);

} // namespace station

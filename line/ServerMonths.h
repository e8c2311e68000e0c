// SPDX-License-Identifier: GPL-3.0-or-later
// The server's runs and their rows by month: runs, steps and measurements are each
// partitioned by the start of their run (runs.start_time, steps.run_start,
// measurements.run_start), a table per month of UTC (runs_y2027m01, steps_y2027m01,
// measurements_y2027m01) and one for a run of a month that has none yet (runs_default,
// ...). A month is the unit that is archived and read again (ServerArchive).
//
// For other programs: add_run_months(timestamptz[]) makes the months of the instants
// given (before rows of them are inserted; the stations' sender calls it for each
// batch) and moves into them what the default tables hold of them.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv3 {

// The version of the server's records that keeps them by month.
inline constexpr int kMonthlyLayoutVersion = 8;

// The statements (the schema as %1) that move the server's runs, steps and measurements
// from one table each into the tables by month, in place, in the set-up's transaction:
// every row is kept, keys and checks as before with the run's start added, the views
// and the new runs' trigger made again.
QStringList monthlyLayout();

// The statement (schema as %1) that makes or replaces add_run_months().
QString addRunMonthsFunction();

// The name of a month's table of runs ("runs_y2027m01"); steps and measurements alike.
QString monthTable(const QString& table, const QDate& month);

} // namespace kv3

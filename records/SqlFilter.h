// SPDX-License-Identifier: GPL-3.0-or-later
// A run filter as a WHERE clause on the table runs (aliased r), in a dialect: the
// record queries' (SqlRecords) own, shared by their files.
#pragma once

#include "RecordQueries.h"
#include "SqlDialect.h"

#include <QVariantList>

namespace kv3::sql {

// A WHERE clause built a condition at a time, with the values it binds in order.
struct Where
{
    QString sql = QStringLiteral("1 = 1");
    QVariantList values;

    void add(const QString& condition, const QVariantList& bound = {})
    {
        sql += QStringLiteral(" AND ") + condition;
        values += bound;
    }
};

enum FilterPart
{
    kUnit = 1, // serial, station, line, test, mode
    kOutcome = 2,
    kDates = 4,
    kAll = kUnit | kOutcome | kDates,
};

// The filter's parts as conditions on r.
Where whereOf(const SqlDialect& dialect, const RunFilter& filter, int parts = kAll);
// The filter's dates as bounds on the run's start that steps or measurements (alias)
// keep, where they keep it (the server's months): so that a join reads the dates' months
// of them alone.
void addRowDates(Where& where, const SqlDialect& dialect, const RunFilter& filter, const QString& alias);
// The filter's dates as bounds on a day (a local day as the dialect gives it).
void addDays(Where& where, const SqlDialect& dialect, const RunFilter& filter, const QString& day);
// The filter the yield, the Pareto chart and the reply times count by: the production
// runs where the filter names no mode.
RunFilter countedRuns(RunFilter filter);

} // namespace kv3::sql

// SPDX-License-Identifier: GPL-3.0-or-later
// Where the station's SQLite file and the line's PostgreSQL server differ for the one
// set of record queries (SqlRecords): how a run is keyed and found, how its start is
// kept, the station's calendar day of a run, and what only one of them holds. Every
// expression is on the tables runs r, steps and measurements as both schemas name them.
#pragma once

#include <QDate>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace kv3 {

struct SqlDialect
{
    // What a reading fault says was being done, before the file or server it names.
    QString reading;
    // Starts a transaction in which every read sees the same moment.
    QString beginReading;

    // The run's key as a query reads it back and a later query binds or lists it again:
    // the file's row id, the server's UUID as text.
    QString runKey;
    QString runKeyParameter; // a bound key, to compare with r.id
    QString keyLiteral;      // a key read back (%1), written into a query to compare with run_id

    // The run's UUID as read back and as bound to find one run.
    QString runUuid;
    QString runByUuid; // a condition on r with one parameter
    QVariant (*uuidValue)(const QUuid& id);
    QUuid (*uuidOf)(const QVariant& value);

    // The run's start: the column an order and a bound compare, the same in ms since the
    // epoch, and an instant (ms since the epoch) bound to compare with the column.
    QString start;
    QString startMs;
    QVariant (*instant)(qint64 utcMs);
    // A step's start, in ms since the epoch or (stepStartFromRun) since its run's start.
    QString stepStartMs;
    bool stepStartFromRun;

    // The station's calendar day of a run's start, as a query gives it and binds it.
    QString localDay;
    QVariant (*dayValue)(const QDate& day);
    QDate (*dayOf)(const QVariant& value);

    // Each unit's first run among the runs r that the condition %1 matches, with its
    // station, outcome, profile and day.
    QString firstRuns;
    // The same, only of the first runs whose start matches the window %2 (the filter's
    // dates): each candidate in the window counts when no earlier run of its unit
    // matches %3 (%1 again, its values bound again), so that a day's yield reads the
    // day's runs and their units' earlier runs, not every unit's history. Empty where
    // the database has none (firstRuns is filtered by its day instead).
    QString firstRunsInWindow;
    // The median and the 95th percentile of the reply times m.number of a group, as two
    // aggregate columns; empty where the database has none (they are reckoned here
    // from the values in order).
    QString replyPercentiles;

    // How a step s belongs to its run r, and a measurement m to its step s: the server
    // keeps them by their run's start as well, so that a run's rows are looked up in its
    // month alone.
    QString stepOfRun;
    QString measurementOfStep;
    // Bounds (two instants bound) on the start of the runs whose steps or measurements
    // are read, that keep the reading to those runs' months; empty where rows are not
    // kept by month.
    QString rowsOfRunsStarted;
    // The finished runs not yet sent to the line's server.
    QString unsentRuns;
    // The stations that have records, in order.
    QString stationNames;
    // The run's line's name, and the lines whose runs the records hold, in order: a
    // line's server its own, a plant's each line it receives. Empty where the records
    // hold no line's name (a station's file).
    QString line;
    QString lineNames;

    static const SqlDialect& sqlite();
    static const SqlDialect& postgres();
};

} // namespace kv3

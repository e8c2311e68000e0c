// SPDX-License-Identifier: GPL-3.0-or-later
// The runs of a station's outbox that the line's server will not take from it: their
// station is not the one the station logs in as (runs recorded before the setting
// records/station was made carry the host name). They are held back, never dropped:
// the line engineer re-assigns them to the station (they are sent then), or sets them
// aside (they stay in the file and are never sent). Each change is recorded in the file
// (the table station_changes: the run, when, what, the station before and after, who).
#pragma once

#include "StoreError.h"

#include <QList>
#include <QString>

namespace kv3 {

class RecordStore;

// The finished, unsent runs of one recorded station.
struct HeldStation
{
    QString station;
    qint64 runs = 0;
};

// The held runs by their recorded station (not station), largest first.
StoreResult<QList<HeldStation>> heldRuns(RecordStore& store, const QString& station);

// How many runs were set aside (kept in the file, never sent).
StoreResult<qint64> setAsideRuns(RecordStore& store);

enum class HeldChange
{
    Reassign, // to station: they are sent with the rest
    SetAside, // never sent; kept in the file
};

// Changes the held runs (those recorded as from only, when from is not empty) in one
// transaction, each with its record; how many runs changed.
StoreResult<qint64> changeHeldRuns(RecordStore& store, HeldChange change, const QString& station,
                                   const QString& from, const QString& by);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// A plant's server that receives the runs of several lines through PostgreSQL's logical
// replication: on each line's server a publication of its runs, steps and measurements
// (kPlantPublication, published through the root of a partitioned table) and a login role
// that may replicate; on the plant's server the same tables (setUpServer) and one
// subscription per line, named after the line, which first copies the line's history
// and then receives each run the line takes. Each line keeps its own server: it goes on
// taking runs while the plant is away, and the plant catches up from the line's slot.
//
// Only inserts and updates travel: a run removed or archived on a line stays at the plant.
// Runs keep their UUIDs, so each is once at the plant; every run carries its line's name
// (LineIdentity.h), set by the line's server.
//
// Setting up again changes nothing: what is there is kept as it is. Every connection is
// an administrator's (a superuser: only one may make a replication role or a
// subscription).
#pragma once

#include "LineAddress.h"
#include "records/StoreError.h"

#include <QList>
#include <QString>

namespace kv3 {

class LineConnection;

inline const QString kPlantPublication = QStringLiteral("kv3_plant");
inline const QString kReplicationRole = QStringLiteral("kv3_replication");

// One line as plant-setup sees it: the administrator's connection to its server.
struct PlantLine
{
    LineConnection* connection = nullptr;
};

// What became of one line.
struct PlantLineReport
{
    QString line;    // its name
    QString where;   // its server, host:port
    bool subscribed; // newly: false when the plant already received it
    QString what;    // for the administrator
};

struct PlantSetupOptions
{
    // The role each line's server gives the plant to replicate as. Its password comes
    // from the administrator's password file (PGPASSFILE or ~/.pgpass, or the address's
    // passfile), by the line's host, port, database and this role, never from a
    // command line; the line gets only its SCRAM verifier.
    QString replicationRole = kReplicationRole;
};

// Checks every line and the plant before anything is changed (a line's wal_level, its
// name and records, names used twice, a line's name already received from another
// server), then sets up the plant's tables and each line that the plant does not yet
// receive. The plant reaches a line at the address its connection was opened with. The
// first fault ends the set-up with a message naming the server; the lines set up
// before it stay set up.
// The steps around a set-up of a plant's server that makes its tables again: each
// subscription named stops (its worker ended, what it had not committed left in the
// line's slot), and then starts again with the tables as they are now, a second
// session holding them until its subscription lists them, so that no row is applied
// past them. A subscription that cannot start again (its line out of reach) is left
// stopped, and the fault says so.
StoreStatus pauseSubscriptions(LineConnection& plant, const QStringList& names);
StoreStatus resumeSubscriptions(LineConnection& plant, const QStringList& names);

// server-setup on any server: setUpServer, and on a plant's server whose tables a
// newer version makes again, each line's subscription stopped before and started again
// after with the new tables, so that no run a line sends meanwhile is left out (it
// waits in the line's slot). What was done, as setUpServer says it.
StoreResult<QString> setUpReceivingServer(LineConnection& connection, const QString& line = {});

StoreResult<QList<PlantLineReport>> setUpPlant(LineConnection& plant, const QList<PlantLine>& lines,
                                               const PlantSetupOptions& options = {});

} // namespace kv3

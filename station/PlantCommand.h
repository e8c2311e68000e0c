// SPDX-License-Identifier: GPL-3.0-or-later
// "plant-setup PLANT-URI LINE-URI... [--role NAME]": one of kv3-test's commands
// (Commands.h). Makes the plant's server receive the runs of each line's server
// (line/PlantSetup.h): a publication and a replication role on each line, the tables
// and a subscription per line on the plant. Every URI logs in as an administrator (a
// superuser), its password from the password file; the plant's server reaches each
// line at its URI's host and port. Setting up again changes nothing; a line named
// again is caught up with its history.
#pragma once

#include "UsageError.h"

#include <QString>
#include <QStringList>
#include <variant>

class QIODevice;

namespace station {

struct PlantSetupArguments
{
    QString plant;
    QStringList lines;
    QString role; // empty: kv3_replication
};

std::variant<PlantSetupArguments, UsageError> parsePlantSetupArguments(const QStringList& words);
QString plantSetupUsage();

// Exit status 0 when done, 2 on a fault (printed on err, nothing more done).
int runPlantSetup(const PlantSetupArguments& arguments, QIODevice& out, QIODevice& err);

} // namespace station

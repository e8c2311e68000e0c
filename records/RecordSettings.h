// SPDX-License-Identifier: GPL-3.0-or-later
// Who and where, as the settings say: the station's and the operator's names, the
// database's path and the serial pattern (QSettings keys under "records/"). Programs
// that record set the organization and application name "kv3-bench" first, so that
// they share one settings file and one data folder.
#pragma once

#include "base/Version.h" // softwareVersion(), which each record carries

#include <QSettings>
#include <QString>
#include <chrono>

namespace kv3 {

inline const QString kStationKey = QStringLiteral("records/station");
inline const QString kOperatorKey = QStringLiteral("records/operator");
inline const QString kDatabaseKey = QStringLiteral("records/database");
inline const QString kSerialPatternKey = QStringLiteral("records/serialPattern");
// Whether every run needs a serial (true or false); without the setting, it does when a
// serial pattern is set.
inline const QString kSerialRequiredKey = QStringLiteral("records/serialRequired");
// The line's server: a PostgreSQL URI without a password (LineAddress.h).
inline const QString kServerKey = QStringLiteral("records/server");
// Seconds between the station's heartbeats to the line's server (a fraction is taken);
// without it, or with no number from 0.01 to 86400, kDefaultHeartbeatInterval.
inline const QString kHeartbeatIntervalKey = QStringLiteral("records/heartbeatInterval");
inline constexpr std::chrono::milliseconds kDefaultHeartbeatInterval = std::chrono::seconds(30);

struct RecordSettings
{
    QString station;             // the setting, else the host name
    QString operatorName;        // the setting, else the login name
    QString databasePath;        // the setting, else defaultDatabasePath()
    QString serialPattern;       // a regular expression a whole serial must match; empty: any
    QString server;              // the line's server's URI; empty: runs stay on the station
    bool serialRequired = false; // a run without a serial is refused
    std::chrono::milliseconds heartbeatInterval = kDefaultHeartbeatInterval; // to the line's server
};

RecordSettings recordSettings(const QSettings& settings);
// records.sqlite in the user's data folder (QStandardPaths::AppDataLocation).
QString defaultDatabasePath();

// Longest serial or operator name a record takes, in characters (code points).
inline constexpr int kMaxNameLength = 256;
// Why a serial cannot go into a record or name a unit (empty when it can): empty, a
// control or invisible formatting character, blanks around it, more than kMaxNameLength
// characters, or not matching the pattern (checked when not empty). The one check the
// window, the runner and the history share.
QString serialProblem(const QString& serial, const QString& pattern);
// The rule for a run's serial, the window's and the runner's: an empty serial is a run
// without a unit (a single test at the bench) unless the settings require one; any
// other is checked whole (serialProblem).
QString runSerialProblem(const QString& serial, const RecordSettings& settings);
// The same for an operator's and a station's name, which have no pattern.
QString operatorProblem(const QString& name);
QString stationProblem(const QString& name);

} // namespace kv3

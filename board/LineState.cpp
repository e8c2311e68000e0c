// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineState.h"

#include "line/LineConnection.h"
#include "records/RecordedText.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace board {

namespace {

const QString kRead = QStringLiteral("read the line's state on");

// The stations that sent production runs, one index probe each (the next name after the
// last) rather than a read of every run.
const QString kTestedStations = QStringLiteral(
    "(WITH RECURSIVE tested(name) AS ("
    "  (SELECT station FROM runs WHERE mode = 'production' ORDER BY station LIMIT 1)"
    "  UNION ALL SELECT (SELECT station FROM runs WHERE mode = 'production' AND station > tested.name"
    "   ORDER BY station LIMIT 1) FROM tested WHERE tested.name IS NOT NULL)"
    " SELECT name FROM tested WHERE name IS NOT NULL)");

// The tiles of the stations that names yields (a column "name"); whichever names it
// reads, the query's text is one of this file's, and any value it needs is bound.
QString tilesQuery(const QString& names)
{
    return QStringLiteral(
               "SELECT n.name, l.serial, l.outcome, l.start_time, l.utc_offset_s,"
               "  coalesce(y.units, 0), coalesce(y.passed_first_time, 0),"
               "  f.reason, f.serial, f.start_time, f.utc_offset_s,"
               "  h.state, h.since, h.utc_offset_s, h.last_heard,"
               "  extract(epoch FROM now() - h.last_heard)"
               " FROM (%1) AS n"
               " LEFT JOIN LATERAL (SELECT serial, outcome, start_time, utc_offset_s FROM runs r"
               "   WHERE r.station = n.name AND r.mode = 'production'"
               "   ORDER BY r.start_time DESC, r.received DESC LIMIT 1) AS l ON true"
               " LEFT JOIN LATERAL (SELECT reason, serial, start_time, utc_offset_s FROM runs r"
               "   WHERE r.station = n.name AND r.mode = 'production' AND r.outcome = 'fail'"
               "   ORDER BY r.start_time DESC, r.received DESC LIMIT 1) AS f ON true"
               " LEFT JOIN station_heartbeats h ON h.station = n.name"
               " CROSS JOIN LATERAL (SELECT local_day(now(), coalesce(l.utc_offset_s, 0)) AS day) AS d"
               // The units the station tested first today: its runs of the day, their
               // start bounded (a day and a clock's offset either side), so that the
               // day's month and the station's index are read, not every run; each of
               // them looks back for an earlier run of its unit by the unit's index.
               " LEFT JOIN LATERAL (SELECT count(*) AS units,"
               "   count(*) FILTER (WHERE r.outcome = 'pass') AS passed_first_time FROM runs r"
               "   WHERE r.station = n.name AND r.serial <> '' AND r.mode = 'production'"
               "    AND r.outcome <> 'not-ready'"
               "    AND r.start_time >= (d.day - 1)::timestamp AT TIME ZONE 'UTC'"
               "    AND r.start_time < (d.day + 2)::timestamp AT TIME ZONE 'UTC'"
               "    AND local_day(r.start_time, r.utc_offset_s) = d.day"
               "    AND NOT EXISTS (SELECT FROM runs e WHERE e.serial = r.serial AND e.mode = 'production'"
               "     AND e.outcome <> 'not-ready' AND (e.start_time, e.id) < (r.start_time, r.id))) AS y ON "
               "true"
               " ORDER BY n.name")
        .arg(names);
}

// A time as the station's clock showed it, with its offset from UTC.
QString stationTime(const QVariant& time, const QVariant& offset)
{
    return time.toDateTime().toOffsetFromUtc(offset.toInt()).toString(Qt::ISODate);
}

// What the station said last, or that it has not been heard from for silentAfter (or
// never): "testing" or "idle" since the station's time, or "silent" since it was last
// heard, on the station's clock.
void insertState(QJsonObject& tile, const QSqlQuery& row, std::chrono::milliseconds silentAfter)
{
    if (row.value(11).isNull()) {
        tile.insert(QStringLiteral("state"), QStringLiteral("silent"));
        return;
    }
    const double quietMs = row.value(15).toDouble() * 1000;
    if (quietMs > static_cast<double>(silentAfter.count())) {
        tile.insert(QStringLiteral("state"), QStringLiteral("silent"));
        tile.insert(QStringLiteral("stateSince"), stationTime(row.value(14), row.value(13)));
        return;
    }
    tile.insert(QStringLiteral("state"), row.value(11).toString());
    tile.insert(QStringLiteral("stateSince"), stationTime(row.value(12), row.value(13)));
}

QJsonObject tile(const QSqlQuery& row, std::chrono::milliseconds silentAfter)
{
    QJsonObject tile{{QStringLiteral("station"), row.value(0).toString()},
                     {QStringLiteral("units"), row.value(5).toInt()},
                     {QStringLiteral("passedFirstTime"), row.value(6).toInt()}};
    if (!row.value(1).isNull()) {
        tile.insert(QStringLiteral("serial"), row.value(1).toString());
        tile.insert(QStringLiteral("outcome"), row.value(2).toString());
        tile.insert(QStringLiteral("time"), stationTime(row.value(3), row.value(4)));
    }
    if (row.value(5).toInt() > 0)
        tile.insert(QStringLiteral("yield"), row.value(6).toDouble() / row.value(5).toDouble());
    if (!row.value(7).isNull()) {
        // As recorded (English), and as the window shows it in the installed translation.
        tile.insert(QStringLiteral("failureReason"), row.value(7).toString());
        tile.insert(QStringLiteral("failureReasonShown"), kv3::shownReason(row.value(7).toString()));
        tile.insert(QStringLiteral("failureSerial"), row.value(8).toString());
        tile.insert(QStringLiteral("failureTime"), stationTime(row.value(9), row.value(10)));
    }
    insertState(tile, row, silentAfter);
    return tile;
}

} // namespace

kv3::StoreResult<QJsonArray> stationTiles(kv3::LineConnection& connection,
                                          std::chrono::milliseconds silentAfter)
{
    QSqlQuery query = connection.query();
    if (auto error = connection.prepare(
            query,
            tilesQuery(kTestedStations +
                       QStringLiteral(
                           " UNION SELECT name FROM stations UNION SELECT station FROM station_heartbeats")),
            kRead))
        return *error;
    if (!query.exec())
        return connection.fault(query.lastError(), kRead);
    QJsonArray tiles;
    while (query.next())
        tiles.append(tile(query, silentAfter));
    return tiles;
}

kv3::StoreResult<std::optional<QJsonObject>>
tileOfStation(kv3::LineConnection& connection, const QString& station, std::chrono::milliseconds silentAfter)
{
    QSqlQuery query = connection.query();
    if (auto error = connection.prepare(
            query,
            tilesQuery(QStringLiteral("SELECT name FROM stations WHERE name = ? UNION SELECT station FROM"
                                      " station_heartbeats WHERE station = ? UNION SELECT station FROM runs"
                                      " WHERE station = ? AND mode = 'production'")),
            kRead))
        return *error;
    for (int i = 0; i < 3; ++i)
        query.addBindValue(station);
    if (!query.exec())
        return connection.fault(query.lastError(), kRead);
    if (!query.next())
        return std::optional<QJsonObject>{};
    return std::optional<QJsonObject>{tile(query, silentAfter)};
}

kv3::StoreResult<QStringList> silentStations(kv3::LineConnection& connection,
                                             std::chrono::milliseconds silentAfter)
{
    QSqlQuery query = connection.query();
    if (auto error = connection.prepare(query,
                                        QStringLiteral("SELECT station FROM station_heartbeats WHERE"
                                                       " now() - last_heard > CAST(? AS double precision)"
                                                       " * interval '1 millisecond' ORDER BY station"),
                                        kRead))
        return *error;
    query.addBindValue(static_cast<double>(silentAfter.count()));
    if (!query.exec())
        return connection.fault(query.lastError(), kRead);
    QStringList stations;
    while (query.next())
        stations += query.value(0).toString();
    return stations;
}

kv3::StoreResult<std::optional<QJsonObject>> tileOfRun(kv3::LineConnection& connection, const QString& runId,
                                                       std::chrono::milliseconds silentAfter)
{
    // A notification's text is the server's, but it is checked all the same.
    const QUuid id = QUuid::fromString(runId);
    if (id.isNull())
        return std::optional<QJsonObject>{};
    QSqlQuery query = connection.query();
    if (auto error = connection.prepare(
            query,
            tilesQuery(QStringLiteral(
                "SELECT station AS name FROM runs WHERE id = CAST(? AS uuid) AND mode = 'production'")),
            kRead))
        return *error;
    query.addBindValue(id.toString(QUuid::WithoutBraces));
    if (!query.exec())
        return connection.fault(query.lastError(), kRead);
    if (!query.next())
        return std::optional<QJsonObject>{};
    return std::optional<QJsonObject>{tile(query, silentAfter)};
}

} // namespace board

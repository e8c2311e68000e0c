// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlDialect.h"

#include <QDateTime>

namespace kv3 {

namespace {

constexpr qint64 kDayMs = 24 * 3600 * 1000;
const QDate kEpoch(1970, 1, 1);

} // namespace

const SqlDialect& SqlDialect::sqlite()
{
    // The file keeps a run's start as ms since the epoch and its steps' starts from it,
    // and counts days since the epoch.
    static const SqlDialect dialect{
        .reading = QStringLiteral("read the records in"),
        .beginReading = QStringLiteral("BEGIN"),
        .runKey = QStringLiteral("r.id"),
        .runKeyParameter = QStringLiteral("?"),
        .keyLiteral = QStringLiteral("%1"),
        .runUuid = QStringLiteral("r.uuid"),
        .runByUuid = QStringLiteral("r.uuid = ?"),
        .uuidValue = [](const QUuid& id) { return QVariant(id.toRfc4122()); },
        .uuidOf = [](const QVariant& value) { return QUuid::fromRfc4122(value.toByteArray()); },
        .start = QStringLiteral("r.start_ms"),
        .startMs = QStringLiteral("r.start_ms"),
        .instant = [](qint64 utcMs) { return QVariant(utcMs); },
        .stepStartMs = QStringLiteral("start_offset_ms"),
        .stepStartFromRun = true,
        .localDay = QStringLiteral("((r.start_ms + r.utc_offset_s * 1000) / %1)").arg(kDayMs),
        .dayValue = [](const QDate& day) { return QVariant(kEpoch.daysTo(day)); },
        .dayOf = [](const QVariant& value) { return kEpoch.addDays(value.toLongLong()); },
        // SQLite takes the bare columns of an aggregate query from the row that gave
        // min(), and reads the runs of a unit in the order of an index.
        .firstRuns =
            QStringLiteral(
                "SELECT station, outcome, profile, ((first_ms + offset_s * 1000) / %1) AS day FROM ("
                " SELECT min(r.start_ms) AS first_ms, r.utc_offset_s AS offset_s, r.outcome AS outcome,"
                " r.station AS station, r.profile AS profile FROM runs r WHERE %2 GROUP BY r.serial)")
                .arg(kDayMs)
                .arg(QStringLiteral("%1")),
        .firstRunsInWindow = {},
        .replyPercentiles = {},
        .stepOfRun = QStringLiteral("s.run_id = r.id"),
        .measurementOfStep = QStringLiteral("m.run_id = s.run_id AND m.step = s.position"),
        .rowsOfRunsStarted = {},
        .unsentRuns = QStringLiteral("r.sent = 0 AND r.outcome IS NOT NULL"),
        .stationNames = QStringLiteral("SELECT DISTINCT station FROM runs ORDER BY station"),
        .line = {},
        .lineNames = {},
    };
    return dialect;
}

const SqlDialect& SqlDialect::postgres()
{
    // The server keeps times as timestamps, runs by their UUID, and its stations apart
    // (a station added before its first run is listed too). It holds finished, sent runs
    // only.
    static const SqlDialect dialect{
        .reading = QStringLiteral("read the records on"),
        .beginReading = QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"),
        .runKey = QStringLiteral("r.id::text"),
        .runKeyParameter = QStringLiteral("CAST(? AS uuid)"),
        .keyLiteral = QStringLiteral("CAST('%1' AS uuid)"),
        .runUuid = QStringLiteral("r.id::text"),
        .runByUuid = QStringLiteral("r.id = CAST(? AS uuid)"),
        .uuidValue = [](const QUuid& id) { return QVariant(id.toString(QUuid::WithoutBraces)); },
        .uuidOf = [](const QVariant& value) { return QUuid(value.toString()); },
        .start = QStringLiteral("r.start_time"),
        .startMs = QStringLiteral("(extract(epoch FROM r.start_time) * 1000)::bigint"),
        .instant = [](qint64 utcMs) { return QVariant(QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC)); },
        .stepStartMs = QStringLiteral("(extract(epoch FROM start_time) * 1000)::bigint"),
        .stepStartFromRun = false,
        .localDay = QStringLiteral("local_day(r.start_time, r.utc_offset_s)"),
        .dayValue = [](const QDate& day) { return QVariant(day); },
        .dayOf = [](const QVariant& value) { return value.toDate(); },
        .firstRuns =
            QStringLiteral("SELECT DISTINCT ON (r.serial) r.station AS station, r.outcome AS outcome,"
                           " r.profile AS profile, local_day(r.start_time, r.utc_offset_s) AS day"
                           " FROM runs r WHERE %1 ORDER BY r.serial, r.start_time, r.id"),
        // By the index on (serial, start_time, id): one probe per run in the window.
        .firstRunsInWindow =
            QStringLiteral("SELECT f.station, f.outcome, f.profile, f.day FROM ("
                           " SELECT r.id, r.serial, r.start_time, r.station AS station, r.outcome AS outcome,"
                           "  r.profile AS profile, local_day(r.start_time, r.utc_offset_s) AS day"
                           " FROM runs r WHERE %1 AND %2) AS f"
                           " WHERE NOT EXISTS (SELECT FROM runs r WHERE %3 AND r.serial = f.serial"
                           "  AND (r.start_time, r.id) < (f.start_time, f.id))"),
        .replyPercentiles = QStringLiteral("percentile_cont(0.5) WITHIN GROUP (ORDER BY m.number),"
                                           " percentile_cont(0.95) WITHIN GROUP (ORDER BY m.number)"),
        .stepOfRun = QStringLiteral("s.run_id = r.id AND s.run_start = r.start_time"),
        .measurementOfStep =
            QStringLiteral("m.run_id = s.run_id AND m.run_start = s.run_start AND m.step = s.position"),
        .rowsOfRunsStarted = QStringLiteral("run_start >= ? AND run_start <= ?"),
        .unsentRuns = QStringLiteral("false"),
        .stationNames =
            QStringLiteral("SELECT name FROM stations UNION SELECT DISTINCT station FROM runs ORDER BY 1"),
        .line = QStringLiteral("r.line"),
        // The line's own name, and on a plant's server the lines it subscribes to (each
        // subscription is named after its line): no reading of every run.
        .lineNames = QStringLiteral(
            "SELECT name FROM line_identity WHERE name <> '' UNION SELECT subname::text FROM pg_subscription"
            " WHERE subdbid = (SELECT oid FROM pg_database WHERE datname = current_database()) ORDER BY 1"),
    };
    return dialect;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerSchema.h"

#include "LineConnection.h"
#include "LineIdentity.h"
#include "ScramVerifier.h"
#include "ServerMonths.h"

#include <QSqlError>
#include <QStringList>
#include <array>

namespace kv3 {

namespace {

const QString kSetUp = QStringLiteral("set up the records on");

// Each unit's first run of the mode on the line, counted on its day and station; a run
// of a station that was not ready never tested its unit.
QString firstPassYieldView(const QString& create, const char* mode)
{
    return create +
           QStringLiteral(" AS SELECT day, station, count(*) AS units,"
                          "  count(*) FILTER (WHERE outcome = 'pass') AS passed_first_time,"
                          "  round(count(*) FILTER (WHERE outcome = 'pass')::numeric / count(*), 4) AS yield"
                          " FROM (SELECT DISTINCT ON (serial) serial, station, outcome,"
                          "        local_day(start_time, utc_offset_s) AS day"
                          "       FROM runs WHERE serial <> '' AND mode = '%1' AND outcome <> 'not-ready'"
                          "       ORDER BY serial, start_time, id) AS first_runs"
                          " GROUP BY day, station")
               .arg(QLatin1String(mode));
}

// The same counts, each unit's first run found as a run with no earlier one of the unit:
// a condition on the day (WHERE day = ...) reaches the runs through the index on their
// day, and each of them looks back only at its own unit's runs, so that a day's yield
// reads that day's runs, however long the history.
QString firstRunsYieldView(const QString& create, const char* mode)
{
    const auto counted = [mode](const char* alias) {
        return QStringLiteral("%1.serial <> '' AND %1.mode = '%2' AND %1.outcome <> 'not-ready'")
            .arg(QLatin1String(alias), QLatin1String(mode));
    };
    return create +
           QStringLiteral(" AS SELECT day, station, count(*) AS units,"
                          "  count(*) FILTER (WHERE outcome = 'pass') AS passed_first_time,"
                          "  round(count(*) FILTER (WHERE outcome = 'pass')::numeric / count(*), 4) AS yield"
                          " FROM (SELECT r.station, r.outcome, local_day(r.start_time, r.utc_offset_s) AS day"
                          "       FROM runs r WHERE %1 AND NOT EXISTS (SELECT FROM runs e WHERE %2"
                          "        AND e.serial = r.serial AND (e.start_time, e.id) < (r.start_time, r.id)))"
                          "  AS first_runs"
                          " GROUP BY day, station")
               .arg(counted("r"), counted("e"));
}

// kMigrations[n] takes the server from version n to n + 1. Never change one that has
// shipped: add the next.
const std::array<QStringList, kLatestServerSchemaVersion> kMigrations{
    QStringList{
        QStringLiteral(
            "CREATE TABLE stations (name text PRIMARY KEY, added timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral(
            "CREATE TABLE runs ("
            " id uuid PRIMARY KEY,"
            " serial text NOT NULL,"
            " operator text NOT NULL,"
            " station text NOT NULL,"
            " version text NOT NULL,"
            " mode text NOT NULL CHECK (mode IN ('production', 'demo')),"
            " test text NOT NULL,"
            " start_time timestamptz NOT NULL,"
            " utc_offset_s integer NOT NULL,"
            " duration_ms bigint NOT NULL,"
            " outcome text NOT NULL CHECK (outcome IN ('pass', 'fail', 'aborted', 'not-ready', 'error')),"
            " reason text NOT NULL DEFAULT '',"
            " received timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE INDEX runs_by_serial ON runs (serial, start_time, id)"),
        QStringLiteral("CREATE INDEX runs_by_start ON runs (start_time)"),
        QStringLiteral("CREATE INDEX runs_by_station ON runs (station, start_time)"),
        QStringLiteral(
            "CREATE TABLE steps ("
            " run_id uuid NOT NULL REFERENCES runs (id) ON DELETE CASCADE,"
            " position integer NOT NULL,"
            " name text NOT NULL,"
            " start_time timestamptz NOT NULL,"
            " duration_ms bigint NOT NULL,"
            " outcome text NOT NULL CHECK (outcome IN ('pass', 'fail', 'aborted', 'not-ready', 'error')),"
            " reason text NOT NULL DEFAULT '',"
            " PRIMARY KEY (run_id, position))"),
        QStringLiteral("CREATE TABLE measurements ("
                       " run_id uuid NOT NULL,"
                       " step integer NOT NULL,"
                       " position integer NOT NULL,"
                       " name text NOT NULL,"
                       " value text NOT NULL,"
                       " number double precision,"
                       " unit text NOT NULL DEFAULT '',"
                       " PRIMARY KEY (run_id, step, position),"
                       " FOREIGN KEY (run_id, step) REFERENCES steps (run_id, position) ON DELETE CASCADE)"),
        // The station's own calendar day of a time.
        QStringLiteral("CREATE FUNCTION local_day(t timestamptz, utc_offset_s integer) RETURNS date"
                       " LANGUAGE sql IMMUTABLE PARALLEL SAFE"
                       " RETURN ((t AT TIME ZONE 'UTC') + make_interval(secs => utc_offset_s))::date"),
        // Each unit's first run on the line, counted on its day and station.
        QStringLiteral("CREATE VIEW first_pass_yield AS"
                       " SELECT day, station, count(*) AS units,"
                       "  count(*) FILTER (WHERE outcome = 'pass') AS passed_first_time,"
                       "  round(count(*) FILTER (WHERE outcome = 'pass')::numeric / count(*), 4) AS yield"
                       " FROM (SELECT DISTINCT ON (serial) serial, station, outcome,"
                       "        local_day(start_time, utc_offset_s) AS day"
                       "       FROM runs WHERE serial <> '' ORDER BY serial, start_time, id) AS first_runs"
                       " GROUP BY day, station"),
        // The station of a run, for the checks of steps and measurements: a station sees
        // no runs, so the check reads them with the owner's rights.
        QStringLiteral("CREATE FUNCTION run_station(run uuid) RETURNS text"
                       " LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp"
                       " AS $$ SELECT station FROM %1.runs WHERE id = run $$"),
    },
    // 1 → 2: the test profile a run was judged by, and each measurement's limit and
    // verdict; earlier rows stay valid as unchecked.
    QStringList{
        QStringLiteral("ALTER TABLE runs ADD COLUMN profile text NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE measurements ADD COLUMN limit_value text NOT NULL DEFAULT ''"),
        QStringLiteral("ALTER TABLE measurements ADD COLUMN verdict text NOT NULL DEFAULT 'unchecked'"
                       " CHECK (verdict IN ('unchecked', 'pass', 'fail'))"),
    },
    // 2 → 3: first-pass yield counts production runs only, as the records window does
    // (a demo run is no unit's test), and no run of a station that was not ready; demo
    // runs have a view of their own.
    QStringList{
        firstPassYieldView(QStringLiteral("CREATE OR REPLACE VIEW first_pass_yield"), "production"),
        firstPassYieldView(QStringLiteral("CREATE OR REPLACE VIEW demo_first_pass_yield"), "demo"),
    },
    // 3 → 4: each new run notifies its id, so that a reader (the line's board) learns
    // of it when it is committed instead of asking again and again.
    QStringList{
        QStringLiteral("CREATE OR REPLACE FUNCTION notify_run() RETURNS trigger LANGUAGE plpgsql"
                       " AS $$ BEGIN PERFORM pg_notify('kv3_runs', NEW.id::text); RETURN NULL; END $$"),
        QStringLiteral("CREATE OR REPLACE TRIGGER runs_notify AFTER INSERT ON runs FOR EACH ROW EXECUTE "
                       "FUNCTION notify_run()"),
    },
    // 4 → 5: the yields of a day read that day's runs, not every unit's first run.
    QStringList{
        QStringLiteral("CREATE INDEX runs_by_day ON runs (local_day(start_time, utc_offset_s))"),
        firstRunsYieldView(QStringLiteral("CREATE OR REPLACE VIEW first_pass_yield"), "production"),
        firstRunsYieldView(QStringLiteral("CREATE OR REPLACE VIEW demo_first_pass_yield"), "demo"),
    },
    // 5 → 6: each station's heartbeat, so that a reader tells a station that tests
    // nothing from one that is gone. The server stamps when it heard the station (a
    // station's clock cannot keep it alive), and each change notifies the station's name.
    QStringList{
        QStringLiteral("CREATE TABLE IF NOT EXISTS station_heartbeats ("
                       " station text PRIMARY KEY,"
                       " state text NOT NULL CHECK (state IN ('testing', 'idle')),"
                       " since timestamptz NOT NULL,"
                       " utc_offset_s integer NOT NULL,"
                       " last_heard timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE OR REPLACE FUNCTION heard_station() RETURNS trigger LANGUAGE plpgsql"
                       " AS $$ BEGIN NEW.last_heard := now();"
                       " PERFORM pg_notify('kv3_heartbeats', NEW.station); RETURN NEW; END $$"),
        QStringLiteral("CREATE OR REPLACE TRIGGER station_heartbeats_heard BEFORE INSERT OR UPDATE ON"
                       " station_heartbeats FOR EACH ROW EXECUTE FUNCTION heard_station()"),
    },
    // 6 → 7: the line's name, kept by the server (server-setup --line), on every run it
    // takes: a plant's server receives several lines' runs and tells them apart by it.
    // The trigger fills it in, whatever a station sent; a server without a name keeps
    // what came (a plant receives each run with its line's name, and triggers of this
    // kind do not fire for what a subscription applies).
    QStringList{
        QStringLiteral("CREATE TABLE IF NOT EXISTS line_identity (name text NOT NULL DEFAULT '',"
                       " one boolean PRIMARY KEY DEFAULT true CHECK (one))"),
        QStringLiteral("INSERT INTO line_identity DEFAULT VALUES ON CONFLICT DO NOTHING"),
        QStringLiteral("ALTER TABLE runs ADD COLUMN IF NOT EXISTS line text NOT NULL DEFAULT ''"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION runs_line() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER"
            " SET search_path = pg_catalog, pg_temp"
            " AS $$ DECLARE named text; BEGIN"
            "  SELECT name INTO named FROM %1.line_identity;"
            "  IF named <> '' THEN NEW.line := named; END IF;"
            "  RETURN NEW; END $$"),
        QStringLiteral("CREATE OR REPLACE TRIGGER runs_line BEFORE INSERT ON runs FOR EACH ROW EXECUTE "
                       "FUNCTION runs_line()"),
    },
    // 7 → 8: runs, steps and measurements in a table per month, so that a month is
    // archived whole and a month's questions read that month.
    monthlyLayout() +
        QStringList{
            firstRunsYieldView(QStringLiteral("CREATE VIEW first_pass_yield"), "production"),
            firstRunsYieldView(QStringLiteral("CREATE VIEW demo_first_pass_yield"), "demo"),
        },
    // 8 → 9: a station's last failure (the board asks it of every station) found by an
    // index of the failures, not by reading the station's runs back to its last one.
    QStringList{
        QStringLiteral("CREATE INDEX IF NOT EXISTS runs_failures_by_station ON runs (station, start_time)"
                       " WHERE outcome = 'fail' AND mode = 'production'"),
    },
    // 9 → 10: the control charts' figures for other programs, as the records window and
    // kv3-test stats reckon them: a station's individuals chart of a reading over a
    // baseline of its first production runs or of a range of its days, and the p-chart
    // of each station and test per day.
    QStringList{
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION individuals_chart(chart_station text, chart_step text,"
            " chart_reading text, chart_unit text, first_runs integer DEFAULT 30, since_day date DEFAULT "
            "NULL,"
            " until_day date DEFAULT NULL)"
            " RETURNS TABLE (runs integer, centre double precision, average_moving_range double precision,"
            "  lower_control_limit double precision, upper_control_limit double precision,"
            "  moving_range_upper_limit double precision)"
            " LANGUAGE sql STABLE AS $$"
            " WITH baseline AS ("
            "  SELECT m.number AS x, row_number() OVER (ORDER BY r.start_time, r.id::text, m.step, "
            "m.position) AS i"
            "  FROM runs r JOIN steps s ON s.run_id = r.id AND s.run_start = r.start_time"
            "  JOIN measurements m ON m.run_id = s.run_id AND m.run_start = s.run_start AND m.step = "
            "s.position"
            "  WHERE r.station = chart_station AND r.mode = 'production' AND s.name = chart_step"
            "   AND m.name = chart_reading AND m.unit = chart_unit AND m.number IS NOT NULL"
            "   AND (since_day IS NULL OR local_day(r.start_time, r.utc_offset_s) >= since_day)"
            "   AND (until_day IS NULL OR local_day(r.start_time, r.utc_offset_s) <= until_day)"
            "  ORDER BY r.start_time, r.id::text, m.step, m.position"
            "  LIMIT CASE WHEN since_day IS NULL AND until_day IS NULL THEN first_runs END),"
            " ranges AS (SELECT x, abs(x - lag(x) OVER (ORDER BY i)) AS mr FROM baseline)"
            " SELECT count(*)::integer, avg(x), avg(mr), avg(x) - 2.66 * avg(mr), avg(x) + 2.66 * avg(mr),"
            "  3.267 * avg(mr) FROM ranges HAVING count(*) >= 2 $$"),
        QStringLiteral(
            "CREATE OR REPLACE VIEW failing_per_day AS"
            " SELECT station, test, day, runs, failed, failed::double precision / runs AS proportion, centre,"
            "  greatest(0, centre - 3 * sqrt(centre * (1 - centre) / runs)) AS lower_control_limit,"
            "  least(1, centre + 3 * sqrt(centre * (1 - centre) / runs)) AS upper_control_limit"
            " FROM (SELECT station, test, day, runs, failed,"
            "        (sum(failed) OVER w)::double precision / (sum(runs) OVER w) AS centre"
            "       FROM (SELECT station, test, local_day(start_time, utc_offset_s) AS day, count(*) AS runs,"
            "              count(*) FILTER (WHERE outcome <> 'pass') AS failed"
            "             FROM runs WHERE mode = 'production' AND outcome NOT IN ('aborted', 'not-ready')"
            "             GROUP BY station, test, day) AS days"
            "       WINDOW w AS (PARTITION BY station, test)) AS charted"),
    },
    // 10 → 11: a station's last run alike, in the order the board asks it: a station
    // listed that has sent nothing for long (or never) was read back through every run.
    QStringList{
        QStringLiteral("CREATE INDEX IF NOT EXISTS runs_last_by_station ON runs (station, start_time DESC,"
                       " received DESC) WHERE mode = 'production'"),
    },
};

// Rights, given again on every set-up (each statement may run any number of times), as
// the schema of the version stands.
QStringList rights(const QString& schema, int version)
{
    const QString tables =
        QStringLiteral("runs, steps, measurements, stations, schema_version, first_pass_yield") +
        (version >= 3 ? QStringLiteral(", demo_first_pass_yield") : QString()) +
        (version >= 7 ? QStringLiteral(", line_identity") : QString()) +
        (version >= 10 ? QStringLiteral(", failing_per_day") : QString());
    // By month, a run is found by its UUID and its start.
    const bool monthly = version >= kMonthlyLayoutVersion;
    const QString runStation =
        monthly ? QStringLiteral("run_station(uuid, timestamptz)") : QStringLiteral("run_station(uuid)");
    const QString stationOfRow =
        monthly ? QStringLiteral("run_station(run_id, run_start)") : QStringLiteral("run_station(run_id)");
    QStringList statements;
    for (const QString& group : {kStationsGroup, kViewersGroup}) {
        statements += QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1')"
                                     " THEN CREATE ROLE %1 NOLOGIN; END IF; END $$")
                          .arg(group);
    }
    statements += {
        QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC, kv3_stations, kv3_viewers").arg(tables),
        // No scratch tables: a station only inserts its records.
        QStringLiteral("DO $$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC',"
                       " current_database()); END $$"),
        // A station learns the station of its own runs only (null for any other run), so
        // that it cannot find out which station tested a unit.
        monthly ? QStringLiteral(
                      "CREATE OR REPLACE FUNCTION run_station(run uuid, started timestamptz) RETURNS text"
                      " LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp"
                      " AS $$ SELECT station FROM %1.runs WHERE id = run AND start_time = started"
                      " AND station = session_user $$")
                      .arg(schema)
                : QStringLiteral(
                      "CREATE OR REPLACE FUNCTION run_station(run uuid) RETURNS text"
                      " LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp"
                      " AS $$ SELECT station FROM %1.runs WHERE id = run AND station = session_user $$")
                      .arg(schema),
        QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(runStation),
        QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO kv3_stations").arg(runStation),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO kv3_stations, kv3_viewers").arg(schema),
        QStringLiteral("GRANT INSERT ON runs, steps, measurements TO kv3_stations"),
        QStringLiteral("GRANT SELECT ON %1 TO kv3_viewers").arg(tables),
        QStringLiteral("ALTER TABLE runs ENABLE ROW LEVEL SECURITY"),
        QStringLiteral("ALTER TABLE steps ENABLE ROW LEVEL SECURITY"),
        QStringLiteral("ALTER TABLE measurements ENABLE ROW LEVEL SECURITY"),
        QStringLiteral("DROP POLICY IF EXISTS station_inserts_own ON runs"),
        QStringLiteral("DROP POLICY IF EXISTS station_inserts_own ON steps"),
        QStringLiteral("DROP POLICY IF EXISTS station_inserts_own ON measurements"),
        QStringLiteral("DROP POLICY IF EXISTS viewers_read ON runs"),
        QStringLiteral("DROP POLICY IF EXISTS viewers_read ON steps"),
        QStringLiteral("DROP POLICY IF EXISTS viewers_read ON measurements"),
        QStringLiteral("CREATE POLICY station_inserts_own ON runs FOR INSERT TO kv3_stations"
                       " WITH CHECK (station = current_user)"),
        QStringLiteral("CREATE POLICY station_inserts_own ON steps FOR INSERT TO kv3_stations"
                       " WITH CHECK (%1 = current_user)")
            .arg(stationOfRow),
        QStringLiteral("CREATE POLICY station_inserts_own ON measurements FOR INSERT TO kv3_stations"
                       " WITH CHECK (%1 = current_user)")
            .arg(stationOfRow),
        // A viewer's session may be limited to one line's runs (kv3.line, on a plant's
        // server): a filter for a reader whose questions name no line, not a right.
        version >= 7
            ? QStringLiteral("CREATE POLICY viewers_read ON runs FOR SELECT TO kv3_viewers USING"
                             " (line = coalesce(nullif(current_setting('kv3.line', true), ''), line))")
            : QStringLiteral("CREATE POLICY viewers_read ON runs FOR SELECT TO kv3_viewers USING (true)"),
        QStringLiteral("CREATE POLICY viewers_read ON steps FOR SELECT TO kv3_viewers USING (true)"),
        QStringLiteral("CREATE POLICY viewers_read ON measurements FOR SELECT TO kv3_viewers USING (true)"),
    };
    // A station writes its own heartbeat and reads only that row back (an upsert reads
    // the row it replaces); a viewer reads them all.
    if (version >= 6)
        statements += {
            QStringLiteral("REVOKE ALL ON station_heartbeats FROM PUBLIC, kv3_stations, kv3_viewers"),
            QStringLiteral("GRANT SELECT, INSERT, UPDATE ON station_heartbeats TO kv3_stations"),
            QStringLiteral("GRANT SELECT ON station_heartbeats TO kv3_viewers"),
            QStringLiteral("ALTER TABLE station_heartbeats ENABLE ROW LEVEL SECURITY"),
            QStringLiteral("DROP POLICY IF EXISTS station_beats_own ON station_heartbeats"),
            QStringLiteral("DROP POLICY IF EXISTS viewers_read ON station_heartbeats"),
            QStringLiteral("CREATE POLICY station_beats_own ON station_heartbeats FOR ALL TO kv3_stations"
                           " USING (station = current_user) WITH CHECK (station = current_user)"),
            QStringLiteral(
                "CREATE POLICY viewers_read ON station_heartbeats FOR SELECT TO kv3_viewers USING (true)"),
        };
    if (version >= 4) {
        // A plant's server learns of a line's run when its subscription applies it: the
        // notification fires then too (on a line's server nothing else applies runs).
        statements += QStringLiteral("ALTER TABLE runs ENABLE ALWAYS TRIGGER runs_notify");
    }
    if (version >= 7)
        statements += QStringLiteral("REVOKE ALL ON FUNCTION runs_line() FROM PUBLIC");
    if (version >= 10) {
        const QString chart =
            QStringLiteral("FUNCTION individuals_chart(text, text, text, text, integer, date, date)");
        statements += {QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(chart),
                       QStringLiteral("GRANT EXECUTE ON %1 TO kv3_viewers").arg(chart)};
    }
    if (monthly) {
        // A station makes the months of its runs as it sends them; this month and the next
        // are made here.
        statements += {
            addRunMonthsFunction().arg(schema),
            QStringLiteral("REVOKE ALL ON FUNCTION add_run_months(timestamptz[]) FROM PUBLIC"),
            QStringLiteral("GRANT EXECUTE ON FUNCTION add_run_months(timestamptz[]) TO kv3_stations"),
            QStringLiteral("SELECT add_run_months(ARRAY[now(), now() + interval '1 month'])"),
        };
    }
    return statements;
}

StoreResult<QString> currentSchema(LineConnection& connection)
{
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT current_schema()")) || !query.next())
        return connection.fault(query.lastError(), kSetUp);
    if (query.value(0).isNull())
        return StoreError{StoreError::Kind::Other,
                          QStringLiteral("Cannot %1 the server at %2: the search path names no schema")
                              .arg(kSetUp, connection.address().where())};
    return connection.identifier(query.value(0).toString());
}

} // namespace

StoreResult<int> serverSchemaVersion(LineConnection& connection)
{
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL")) || !query.next())
        return connection.fault(query.lastError(), QStringLiteral("read the records on"));
    if (!query.value(0).toBool())
        return 0;
    if (!query.exec(QStringLiteral("SELECT max(version) FROM schema_version")) || !query.next())
        return connection.fault(query.lastError(), QStringLiteral("read the records on"));
    return query.value(0).toInt();
}

StoreResult<QString> setUpServer(LineConnection& connection, int target, const QString& line)
{
    if (target < 1 || target > kLatestServerSchemaVersion)
        return StoreError{StoreError::Kind::Other,
                          QStringLiteral("There is no version %1 of the records on a server").arg(target)};
    if (auto error = connection.exec(QStringLiteral("BEGIN"), kSetUp))
        return *error;
    auto rollback = [&](const StoreError& error) -> StoreResult<QString> {
        connection.exec(QStringLiteral("ROLLBACK"), kSetUp);
        return error;
    };
    // A server's move to a new layout copies every row: no time limit on its statements.
    if (auto error = connection.exec(QStringLiteral("SET LOCAL statement_timeout = 0"), kSetUp))
        return rollback(*error);
    // Two administrators at once: the second waits and then finds the work done.
    if (auto error = connection.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7433021)"), kSetUp))
        return rollback(*error);
    const StoreResult<QString> schema = currentSchema(connection);
    if (!schema)
        return rollback(schema.error());
    const StoreResult<int> version = serverSchemaVersion(connection);
    if (!version)
        return rollback(version.error());
    const int from = version.value();
    if (from > target)
        return rollback(
            {StoreError::Kind::NewerSchema,
             QStringLiteral("The records on the server at %1 were made by a newer version of this "
                            "software (version %2, this one knows %3)")
                 .arg(connection.address().where())
                 .arg(from)
                 .arg(target)});
    if (from == 0) {
        for (const QString& statement :
             {QStringLiteral("CREATE TABLE schema_version (version integer NOT NULL)"),
              QStringLiteral("INSERT INTO schema_version VALUES (0)")}) {
            if (auto error = connection.exec(statement, kSetUp))
                return rollback(*error);
        }
    }
    for (int step = from; step < target; ++step) {
        // Runs already kept by month (a server whose version was set back by hand) are
        // not moved again.
        if (step + 1 == kMonthlyLayoutVersion) {
            QSqlQuery monthly = connection.query();
            if (!monthly.exec(QStringLiteral(
                    "SELECT EXISTS (SELECT FROM pg_partitioned_table WHERE partrelid = 'runs'::regclass)")) ||
                !monthly.next())
                return rollback(connection.fault(monthly.lastError(), kSetUp));
            if (monthly.value(0).toBool())
                continue;
        }
        for (const QString& statement : kMigrations[step]) {
            const QString sql =
                statement.contains(QStringLiteral("%1")) ? statement.arg(schema.value()) : statement;
            if (auto error = connection.exec(sql, kSetUp))
                return rollback(*error);
        }
    }
    QStringList statements = rights(schema.value(), target);
    statements += QStringLiteral("UPDATE schema_version SET version = %1").arg(target);
    for (const QString& statement : statements) {
        if (auto error = connection.exec(statement, kSetUp))
            return rollback(*error);
    }
    QString named;
    if (!line.isEmpty()) {
        const StoreResult<QString> naming = nameLine(connection, line);
        if (!naming)
            return rollback(naming.error());
        named = QStringLiteral(", ") + naming.value();
    }
    if (auto error = connection.exec(QStringLiteral("COMMIT"), kSetUp))
        return rollback(*error);
    if (from == target)
        return QStringLiteral("up to date at version %1").arg(from) + named;
    if (from == 0)
        return QStringLiteral("made at version %1").arg(target) + named;
    return QStringLiteral("brought from version %1 to %2").arg(from).arg(target) + named;
}

QString stationNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A station needs a name");
    // PostgreSQL keeps the first 63 bytes of a name: a longer one would not match the
    // station's setting.
    if (name.toUtf8().size() > 63)
        return QStringLiteral("The station name \"%1\" is longer than 63 bytes").arg(name);
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("The station name holds a control character");
    }
    if (name.startsWith(QStringLiteral("pg_")))
        return QStringLiteral("Names beginning with \"pg_\" belong to the server");
    if (name == kStationsGroup || name == kViewersGroup)
        return QStringLiteral("\"%1\" is the name of a group").arg(name);
    return {};
}

StoreStatus addStation(LineConnection& connection, const QString& name, const QString& password,
                       bool* renewed)
{
    if (const QString problem = stationNameProblem(name); !problem.isEmpty())
        return StoreError{StoreError::Kind::Refused, problem};
    const QString doing = QStringLiteral("add the station \"%1\" on").arg(name);
    const StoreResult<int> version = serverSchemaVersion(connection);
    if (!version)
        return version.error();
    if (version.value() == 0)
        return StoreError{StoreError::Kind::Other,
                          QStringLiteral("Cannot %1 the server at %2: its records are not set up yet "
                                         "(kv3-test server-setup first)")
                              .arg(doing, connection.address().where())};
    const QString role = connection.identifier(name);
    // Whether the role is there, and whether it is a station's (a member of the
    // stations' group): any other role (a viewer, an administrator) keeps its password
    // and its rights.
    QSqlQuery exists = connection.query();
    exists.prepare(QStringLiteral("SELECT count(*), count(m.member) FROM pg_roles r"
                                  " LEFT JOIN pg_auth_members m ON m.member = r.oid"
                                  "  AND m.roleid = (SELECT oid FROM pg_roles WHERE rolname = ?)"
                                  " WHERE r.rolname = ?"));
    exists.addBindValue(kStationsGroup);
    exists.addBindValue(name);
    if (!exists.exec() || !exists.next())
        return connection.fault(exists.lastError(), doing);
    const bool made = exists.value(0).toInt() > 0;
    const bool station = exists.value(1).toInt() > 0;
    exists.finish();
    if (made && !station)
        return StoreError{StoreError::Kind::Refused,
                          QStringLiteral("Cannot %1 the server at %2: the role \"%3\" is there and is not a "
                                         "station's; choose another name")
                              .arg(doing, connection.address().where(), name)};
    if (renewed)
        *renewed = made;
    // The server gets the verifier, never the password: a statement log keeps no
    // password.
    const QStringList statements{
        QStringLiteral("BEGIN"),
        QStringLiteral("%1 ROLE %2 LOGIN PASSWORD %3")
            .arg(made ? QStringLiteral("ALTER") : QStringLiteral("CREATE"), role,
                 connection.literal(scramVerifier(password))),
        QStringLiteral("GRANT %1 TO %2").arg(kStationsGroup, role),
        QStringLiteral("INSERT INTO stations (name) VALUES (%1) ON CONFLICT DO NOTHING")
            .arg(connection.literal(name)),
        QStringLiteral("COMMIT"),
    };
    for (const QString& statement : statements) {
        if (auto error = connection.exec(statement, doing)) {
            connection.exec(QStringLiteral("ROLLBACK"), doing);
            return error;
        }
    }
    return std::nullopt;
}

} // namespace kv3

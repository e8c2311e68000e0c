// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerMonths.h"

namespace kv3 {

QString monthTable(const QString& table, const QDate& month)
{
    return table + month.toString(QStringLiteral("_'y'yyyy'm'MM"));
}

QString addRunMonthsFunction()
{
    // A month's three tables are made as tables of their own, filled with what the
    // default tables hold of the month, and then attached: attaching takes a lighter
    // lock on the whole table than making a partition in it, so that readers and
    // other stations' batches go on. The advisory lock keeps two stations from making
    // the same month at once; the second finds it made.
    return QStringLiteral(R"(CREATE OR REPLACE FUNCTION add_run_months(starts timestamptz[]) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_catalog, pg_temp AS $$
DECLARE
  month timestamp;
  suffix text;
  low timestamptz;
  high timestamptz;
  made integer := 0;
BEGIN
  FOR month IN SELECT DISTINCT date_trunc('month', s AT TIME ZONE 'UTC') FROM unnest(starts) AS s
               WHERE s IS NOT NULL ORDER BY 1 LOOP
    suffix := to_char(month, '"_y"YYYY"m"MM');
    CONTINUE WHEN EXISTS (SELECT FROM pg_class WHERE relname = 'runs' || suffix
                          AND relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()));
    PERFORM pg_advisory_xact_lock(7433022);
    CONTINUE WHEN EXISTS (SELECT FROM pg_class WHERE relname = 'runs' || suffix
                          AND relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()));
    low := month AT TIME ZONE 'UTC';
    high := (month + interval '1 month') AT TIME ZONE 'UTC';
    EXECUTE format('CREATE TABLE %I (LIKE runs INCLUDING DEFAULTS INCLUDING CONSTRAINTS)', 'runs' || suffix);
    EXECUTE format('CREATE TABLE %I (LIKE steps INCLUDING DEFAULTS INCLUDING CONSTRAINTS)', 'steps' || suffix);
    EXECUTE format('CREATE TABLE %I (LIKE measurements INCLUDING DEFAULTS INCLUDING CONSTRAINTS)',
                   'measurements' || suffix);
    EXECUTE format('INSERT INTO %I SELECT * FROM runs_default WHERE start_time >= %L AND start_time < %L',
                   'runs' || suffix, low, high);
    EXECUTE format('INSERT INTO %I SELECT * FROM steps_default WHERE run_start >= %L AND run_start < %L',
                   'steps' || suffix, low, high);
    EXECUTE format('INSERT INTO %I SELECT * FROM measurements_default WHERE run_start >= %L AND run_start < %L',
                   'measurements' || suffix, low, high);
    -- Their steps and measurements go with them.
    DELETE FROM runs_default WHERE start_time >= low AND start_time < high;
    EXECUTE format('ALTER TABLE runs ATTACH PARTITION %I FOR VALUES FROM (%L) TO (%L)', 'runs' || suffix, low, high);
    EXECUTE format('ALTER TABLE steps ATTACH PARTITION %I FOR VALUES FROM (%L) TO (%L)', 'steps' || suffix, low, high);
    EXECUTE format('ALTER TABLE measurements ATTACH PARTITION %I FOR VALUES FROM (%L) TO (%L)',
                   'measurements' || suffix, low, high);
    made := made + 1;
  END LOOP;
  RETURN made;
END $$)");
}

QStringList monthlyLayout()
{
    // The tables as they stand (with every column later versions added) are set aside
    // in a schema of their own, their rows copied into the new ones, and dropped; keys,
    // indexes and the foreign keys are made once the rows are in. The triggers are made
    // last: the rows moved are no new runs, and keep the line's name they had. A
    // publication of the old tables (a plant's) publishes the new ones, through their
    // root, from the moment the rows are in: the rows moved are not sent again.
    const QString like = QStringLiteral(
        "LIKE kv3_move.%1 INCLUDING DEFAULTS INCLUDING CONSTRAINTS INCLUDING GENERATED INCLUDING STORAGE"
        " INCLUDING COMMENTS");
    return {
        QStringLiteral("DROP VIEW first_pass_yield, demo_first_pass_yield"),
        QStringLiteral("CREATE SCHEMA kv3_move"),
        QStringLiteral("CREATE TABLE kv3_move.publications AS SELECT p.pubname FROM pg_publication p"
                       " JOIN pg_publication_rel r ON r.prpubid = p.oid WHERE r.prrelid = 'runs'::regclass"),
        QStringLiteral("ALTER TABLE runs SET SCHEMA kv3_move"),
        QStringLiteral("ALTER TABLE steps SET SCHEMA kv3_move"),
        QStringLiteral("ALTER TABLE measurements SET SCHEMA kv3_move"),
        QStringLiteral("CREATE TABLE runs (%1) PARTITION BY RANGE (start_time)")
            .arg(like.arg(QStringLiteral("runs"))),
        QStringLiteral(
            "CREATE TABLE steps (%1, run_start timestamptz NOT NULL) PARTITION BY RANGE (run_start)")
            .arg(like.arg(QStringLiteral("steps"))),
        QStringLiteral(
            "CREATE TABLE measurements (%1, run_start timestamptz NOT NULL) PARTITION BY RANGE (run_start)")
            .arg(like.arg(QStringLiteral("measurements"))),
        QStringLiteral("CREATE TABLE runs_default PARTITION OF runs DEFAULT"),
        QStringLiteral("CREATE TABLE steps_default PARTITION OF steps DEFAULT"),
        QStringLiteral("CREATE TABLE measurements_default PARTITION OF measurements DEFAULT"),
        addRunMonthsFunction(),
        QStringLiteral(
            "SELECT add_run_months(ARRAY(SELECT DISTINCT date_trunc('month', start_time AT TIME ZONE"
            " 'UTC') AT TIME ZONE 'UTC' FROM kv3_move.runs) || now())"),
        QStringLiteral("INSERT INTO runs SELECT * FROM kv3_move.runs"),
        QStringLiteral("INSERT INTO steps SELECT s.*, r.start_time FROM kv3_move.steps s"
                       " JOIN kv3_move.runs r ON r.id = s.run_id"),
        QStringLiteral("INSERT INTO measurements SELECT m.*, r.start_time FROM kv3_move.measurements m"
                       " JOIN kv3_move.runs r ON r.id = m.run_id"),
        QStringLiteral("ALTER TABLE runs ADD PRIMARY KEY (id, start_time)"),
        QStringLiteral("ALTER TABLE steps ADD PRIMARY KEY (run_id, run_start, position)"),
        QStringLiteral("ALTER TABLE measurements ADD PRIMARY KEY (run_id, run_start, step, position)"),
        QStringLiteral(
            "ALTER TABLE steps ADD FOREIGN KEY (run_id, run_start) REFERENCES runs (id, start_time)"
            " ON DELETE CASCADE"),
        QStringLiteral("ALTER TABLE measurements ADD FOREIGN KEY (run_id, run_start, step)"
                       " REFERENCES steps (run_id, run_start, position) ON DELETE CASCADE"),
        QStringLiteral("CREATE INDEX runs_by_serial ON runs (serial, start_time, id)"),
        QStringLiteral("CREATE INDEX runs_by_start ON runs (start_time)"),
        QStringLiteral("CREATE INDEX runs_by_station ON runs (station, start_time)"),
        QStringLiteral("CREATE INDEX runs_by_day ON runs (local_day(start_time, utc_offset_s))"),
        QStringLiteral(
            "DO $$ DECLARE name text; BEGIN"
            " FOR name IN SELECT pubname FROM kv3_move.publications LOOP"
            "  EXECUTE format('ALTER PUBLICATION %I ADD TABLE runs, steps, measurements', name);"
            "  EXECUTE format('ALTER PUBLICATION %I SET (publish_via_partition_root = true)', name);"
            " END LOOP; END $$"),
        QStringLiteral(
            "DROP TABLE kv3_move.measurements, kv3_move.steps, kv3_move.runs, kv3_move.publications"),
        QStringLiteral("DROP SCHEMA kv3_move"),
        QStringLiteral("DROP FUNCTION run_station(uuid)"),
        QStringLiteral(
            "CREATE TRIGGER runs_notify AFTER INSERT ON runs FOR EACH ROW EXECUTE FUNCTION notify_run()"),
        QStringLiteral(
            "CREATE TRIGGER runs_line BEFORE INSERT ON runs FOR EACH ROW EXECUTE FUNCTION runs_line()"),
        QStringLiteral("ANALYZE runs, steps, measurements"),
    };
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerBatch.h"

#include "LineConnection.h"

#include <cmath>

namespace kv3 {

namespace {

struct Column
{
    const char* name;
    const char* type;
};

// A table's rows as one array literal per column, for unnest(): the server reads a
// typed array faster than JSON (no key per value), and the batch is half as long as
// JSON with its keys. Written straight into the text the driver sends: building a
// QJsonObject per row and then the document took a third of a batch's time.
class ArrayColumns
{
public:
    explicit ArrayColumns(int columns) : m_columns(columns, QStringLiteral("{")) {}

    void text(int column, const QString& value)
    {
        QString& out = next(column);
        out += u'"';
        for (const QChar c : value) {
            if (c == u'"' || c == u'\\')
                out += u'\\';
            // The server's text cannot hold U+0000 (a device's reply may): it goes as
            // U+FFFD, as in the XML export.
            out += c.unicode() == 0 ? QChar(0xFFFD) : c;
        }
        out += u'"';
    }
    void number(int column, qint64 value) { next(column) += QString::number(value); }
    // A reading that is no finite number keeps its text and no number.
    void number(int column, const std::optional<double>& value)
    {
        if (value && std::isfinite(*value))
            next(column) += QString::number(*value, 'g', QLocale::FloatingPointShortest);
        else
            next(column) += QLatin1String("NULL");
    }

    bool isEmpty() const { return m_columns.front().size() == 1; }
    QStringList take()
    {
        for (QString& column : m_columns)
            column += u'}';
        return std::move(m_columns);
    }

private:
    QString& next(int column)
    {
        QString& out = m_columns[column];
        if (out.size() > 1)
            out += u',';
        return out;
    }

    QStringList m_columns;
};

// INSERT … SELECT select FROM unnest(CAST('{…}' AS type[]), …) AS alias(names); ON
// CONFLICT DO NOTHING needs only the right to insert, and keeps what the server has.
struct Table
{
    const char* insert; // "INSERT INTO table (columns) SELECT expressions"
    const char* alias;
    std::initializer_list<Column> columns;
};

constexpr qsizetype kRunStartColumn = 7; // start_ms
const Table kRuns{
    "INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time, utc_offset_s,"
    " duration_ms, outcome, reason, profile)"
    " SELECT id, serial, operator, station, version, mode, test,"
    "  timestamptz 'epoch' + start_ms * interval '1 millisecond', utc_offset_s, duration_ms, outcome, reason,"
    "  profile",
    "r",
    {{"id", "uuid"},
     {"serial", "text"},
     {"operator", "text"},
     {"station", "text"},
     {"version", "text"},
     {"mode", "text"},
     {"test", "text"},
     {"start_ms", "bigint"},
     {"utc_offset_s", "integer"},
     {"duration_ms", "bigint"},
     {"outcome", "text"},
     {"reason", "text"},
     {"profile", "text"}}};
// A step and a measurement carry their run's start, by which the server keeps them in
// their run's month.
const Table kSteps{
    "INSERT INTO steps (run_id, run_start, position, name, start_time, duration_ms, outcome, reason)"
    " SELECT run_id, timestamptz 'epoch' + run_start_ms * interval '1 millisecond', position, name,"
    "  timestamptz 'epoch' + start_ms * interval '1 millisecond', duration_ms, outcome, reason",
    "s",
    {{"run_id", "uuid"},
     {"run_start_ms", "bigint"},
     {"position", "integer"},
     {"name", "text"},
     {"start_ms", "bigint"},
     {"duration_ms", "bigint"},
     {"outcome", "text"},
     {"reason", "text"}}};
const Table kMeasurements{
    "INSERT INTO measurements (run_id, run_start, step, position, name, value, number, unit, limit_value,"
    " verdict)"
    " SELECT run_id, timestamptz 'epoch' + run_start_ms * interval '1 millisecond', step, position, name,"
    "  value, number, unit, limit_value, verdict",
    "m",
    {{"run_id", "uuid"},
     {"run_start_ms", "bigint"},
     {"step", "integer"},
     {"position", "integer"},
     {"name", "text"},
     {"value", "text"},
     {"number", "double precision"},
     {"unit", "text"},
     {"limit_value", "text"},
     {"verdict", "text"}}};

// The statement with the rows as literals, not prepared: one round trip, and nothing
// left on the server to free when the connection is cut in the middle (Qt warned on
// the console then, "Unable to free statement").
QString statement(const LineConnection& server, const Table& table, const QStringList& arrays)
{
    QString sql = QLatin1String(table.insert) + QLatin1String(" FROM unnest(");
    QString names;
    qsizetype i = 0;
    for (const Column& column : table.columns) {
        if (i > 0) {
            sql += u',';
            names += u',';
        }
        sql += QLatin1String("CAST(") + server.literal(arrays[i++]) + QLatin1String(" AS ") +
               QLatin1String(column.type) + QLatin1String("[])");
        names += QLatin1String(column.name);
    }
    return sql + QLatin1String(") AS ") + QLatin1String(table.alias) + u'(' + names +
           QLatin1String(") ON CONFLICT DO NOTHING");
}

} // namespace

ServerBatch serverBatch(const QList<TestRun>& runs)
{
    ArrayColumns runRows(int(kRuns.columns.size()));
    ArrayColumns stepRows(int(kSteps.columns.size()));
    ArrayColumns measurementRows(int(kMeasurements.columns.size()));
    for (const TestRun& run : runs) {
        const QString id = run.id.toString(QUuid::WithoutBraces);
        const qint64 startMs = run.start.toMSecsSinceEpoch();
        runRows.text(0, id);
        runRows.text(1, run.serial);
        runRows.text(2, run.operatorName);
        runRows.text(3, run.station);
        runRows.text(4, run.version);
        runRows.text(5, modeName(run.mode));
        runRows.text(6, run.test);
        runRows.number(7, startMs);
        runRows.number(8, run.start.offsetFromUtc());
        runRows.number(9, run.durationMs);
        runRows.text(10, outcomeName(run.outcome));
        runRows.text(11, run.reason);
        runRows.text(12, run.profile);
        for (int s = 0; s < run.steps.size(); ++s) {
            const TestStep& step = run.steps[s];
            stepRows.text(0, id);
            stepRows.number(1, startMs);
            stepRows.number(2, s);
            stepRows.text(3, step.name);
            stepRows.number(4, (step.start.isValid() ? step.start : run.start).toMSecsSinceEpoch());
            stepRows.number(5, step.durationMs);
            stepRows.text(6, outcomeName(step.outcome));
            stepRows.text(7, step.reason);
            for (int m = 0; m < step.measurements.size(); ++m) {
                const Measurement& measurement = step.measurements[m];
                measurementRows.text(0, id);
                measurementRows.number(1, startMs);
                measurementRows.number(2, s);
                measurementRows.number(3, m);
                measurementRows.text(4, measurement.name);
                measurementRows.text(5, measurement.value);
                measurementRows.number(6, measurement.number);
                measurementRows.text(7, measurement.unit);
                measurementRows.text(8, measurement.limit);
                measurementRows.text(9, verdictName(measurement.verdict));
            }
        }
    }
    ServerBatch batch;
    if (!runRows.isEmpty())
        batch.runs = runRows.take();
    if (!stepRows.isEmpty())
        batch.steps = stepRows.take();
    if (!measurementRows.isEmpty())
        batch.measurements = measurementRows.take();
    return batch;
}

StoreStatus sendBatch(LineConnection& server, const ServerBatch& batch)
{
    const QString doing = QStringLiteral("send the runs to");
    if (auto error = server.exec(QStringLiteral("BEGIN"), doing))
        return error;
    // The months of the batch's runs, made first, before the batch holds any lock that
    // another station making a month would wait for.
    if (!batch.runs.isEmpty()) {
        const QString months =
            QStringLiteral("SELECT add_run_months(ARRAY(SELECT timestamptz 'epoch' + ms *"
                           " interval '1 millisecond' FROM unnest(CAST(%1 AS bigint[])) AS ms))")
                .arg(server.literal(batch.runs[kRunStartColumn]));
        if (StoreStatus error = server.exec(months, doing)) {
            server.exec(QStringLiteral("ROLLBACK"), doing);
            return error;
        }
    }
    const std::pair<const Table*, const QStringList*> statements[] = {
        {&kRuns, &batch.runs}, {&kSteps, &batch.steps}, {&kMeasurements, &batch.measurements}};
    for (const auto& [table, arrays] : statements) {
        if (arrays->isEmpty())
            continue;
        if (StoreStatus error = server.exec(statement(server, *table, *arrays), doing)) {
            server.exec(QStringLiteral("ROLLBACK"), doing);
            return error;
        }
    }
    return server.exec(QStringLiteral("COMMIT"), doing);
}

} // namespace kv3

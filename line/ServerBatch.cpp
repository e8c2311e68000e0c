#include "ServerBatch.h"

#include "LineConnection.h"

#include <cmath>

namespace kv3 {

namespace {

// The rows of one table as a JSON array, written straight into the text the driver
// sends: building a QJsonObject per row and then the document took a third of a
// batch's time.
class JsonRows
{
public:
    void beginRow()
    {
        m_text += m_text.isEmpty() ? QLatin1String("[{") : QLatin1String(",{");
        m_first = true;
    }
    void endRow() { m_text += u'}'; }

    void text(QLatin1StringView key, const QString& value)
    {
        name(key);
        m_text += u'"';
        for (const QChar c : value) {
            switch (c.unicode()) {
            case u'"':
                m_text += QLatin1String("\\\"");
                break;
            case u'\\':
                m_text += QLatin1String("\\\\");
                break;
            // The server's text cannot hold U+0000 (a device's reply may): it goes as
            // U+FFFD, as in the XML export.
            case 0:
                m_text += QChar(0xFFFD);
                break;
            default:
                if (c.unicode() < 0x20)
                    m_text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
                else
                    m_text += c;
            }
        }
        m_text += u'"';
    }
    void number(QLatin1StringView key, qint64 value)
    {
        name(key);
        m_text += QString::number(value);
    }
    // JSON has no NaN or infinity: such a reading keeps its text and no number.
    void number(QLatin1StringView key, const std::optional<double>& value)
    {
        name(key);
        if (value && std::isfinite(*value))
            m_text += QString::number(*value, 'g', QLocale::FloatingPointShortest);
        else
            m_text += QLatin1String("null");
    }

    QString take()
    {
        if (!m_text.isEmpty())
            m_text += u']';
        return std::move(m_text);
    }

private:
    void name(QLatin1StringView key)
    {
        if (!m_first)
            m_text += u',';
        m_first = false;
        m_text += u'"';
        m_text += key;
        m_text += QLatin1String("\":");
    }

    QString m_text;
    bool m_first = true;
};

using L = QLatin1StringView;

// ON CONFLICT DO NOTHING needs only the right to insert, and keeps what the server has.
const QString kInsertRuns = QStringLiteral(
    "INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time, utc_offset_s,"
    " duration_ms, outcome, reason, profile)"
    " SELECT id, serial, operator, station, version, mode, test,"
    "  timestamptz 'epoch' + start_ms * interval '1 millisecond', utc_offset_s, duration_ms, outcome, reason,"
    "  profile"
    " FROM json_to_recordset(CAST(%1 AS json)) AS r(id uuid, serial text, operator text, station text,"
    "  version text, mode text, test text, start_ms bigint, utc_offset_s integer, duration_ms bigint,"
    "  outcome text, reason text, profile text)"
    " ON CONFLICT DO NOTHING");
const QString kInsertSteps = QStringLiteral(
    "INSERT INTO steps (run_id, position, name, start_time, duration_ms, outcome, reason)"
    " SELECT run_id, position, name, timestamptz 'epoch' + start_ms * interval '1 millisecond',"
    "  duration_ms, outcome, reason"
    " FROM json_to_recordset(CAST(%1 AS json)) AS s(run_id uuid, position integer, name text,"
    "  start_ms bigint, duration_ms bigint, outcome text, reason text)"
    " ON CONFLICT DO NOTHING");
const QString kInsertMeasurements = QStringLiteral(
    "INSERT INTO measurements (run_id, step, position, name, value, number, unit, limit_value, verdict)"
    " SELECT run_id, step, position, name, value, number, unit, limit_value, verdict"
    " FROM json_to_recordset(CAST(%1 AS json)) AS m(run_id uuid, step integer, position integer,"
    "  name text, value text, number double precision, unit text, limit_value text, verdict text)"
    " ON CONFLICT DO NOTHING");

} // namespace

ServerBatch serverBatch(const QList<TestRun>& runs)
{
    JsonRows runRows, stepRows, measurementRows;
    for (const TestRun& run : runs) {
        const QString id = run.id.toString(QUuid::WithoutBraces);
        runRows.beginRow();
        runRows.text(L("id"), id);
        runRows.text(L("serial"), run.serial);
        runRows.text(L("operator"), run.operatorName);
        runRows.text(L("station"), run.station);
        runRows.text(L("version"), run.version);
        runRows.text(L("mode"), modeName(run.mode));
        runRows.text(L("test"), run.test);
        runRows.number(L("start_ms"), run.start.toMSecsSinceEpoch());
        runRows.number(L("utc_offset_s"), run.start.offsetFromUtc());
        runRows.number(L("duration_ms"), run.durationMs);
        runRows.text(L("outcome"), outcomeName(run.outcome));
        runRows.text(L("reason"), run.reason);
        runRows.text(L("profile"), run.profile);
        runRows.endRow();
        for (int s = 0; s < run.steps.size(); ++s) {
            const TestStep& step = run.steps[s];
            stepRows.beginRow();
            stepRows.text(L("run_id"), id);
            stepRows.number(L("position"), s);
            stepRows.text(L("name"), step.name);
            stepRows.number(L("start_ms"),
                            (step.start.isValid() ? step.start : run.start).toMSecsSinceEpoch());
            stepRows.number(L("duration_ms"), step.durationMs);
            stepRows.text(L("outcome"), outcomeName(step.outcome));
            stepRows.text(L("reason"), step.reason);
            stepRows.endRow();
            for (int m = 0; m < step.measurements.size(); ++m) {
                const Measurement& measurement = step.measurements[m];
                measurementRows.beginRow();
                measurementRows.text(L("run_id"), id);
                measurementRows.number(L("step"), s);
                measurementRows.number(L("position"), m);
                measurementRows.text(L("name"), measurement.name);
                measurementRows.text(L("value"), measurement.value);
                measurementRows.number(L("number"), measurement.number);
                measurementRows.text(L("unit"), measurement.unit);
                measurementRows.text(L("limit_value"), measurement.limit);
                measurementRows.text(L("verdict"), verdictName(measurement.verdict));
                measurementRows.endRow();
            }
        }
    }
    return {runRows.take(), stepRows.take(), measurementRows.take()};
}

StoreStatus sendBatch(LineConnection& server, const ServerBatch& batch)
{
    const QString doing = QStringLiteral("send the runs to");
    if (auto error = server.exec(QStringLiteral("BEGIN"), doing))
        return error;
    const std::pair<const QString*, const QString*> statements[] = {
        {&kInsertRuns, &batch.runs},
        {&kInsertSteps, &batch.steps},
        {&kInsertMeasurements, &batch.measurements}};
    // Each statement with its rows as a literal, not prepared: one round trip each, and
    // nothing left on the server to free when the connection is cut in the middle (Qt
    // warned on the console then, "Unable to free statement").
    for (const auto& [sql, rows] : statements) {
        if (rows->isEmpty())
            continue;
        if (StoreStatus error = server.exec(sql->arg(server.literal(*rows)), doing)) {
            server.exec(QStringLiteral("ROLLBACK"), doing);
            return error;
        }
    }
    return server.exec(QStringLiteral("COMMIT"), doing);
}

} // namespace kv3

#include "Outbox.h"

#include "LineConnection.h"
#include "records/RecordQueries.h"
#include "records/RecordStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>

namespace kv3 {

namespace {

// The server's text cannot hold U+0000 (a device's reply may): it goes as U+FFFD, as
// in the XML export.
QString serverText(QString text)
{
    return text.replace(QChar(u'\0'), QChar(0xFFFD));
}

struct Batch
{
    QJsonArray runs, steps, measurements;
};

Batch batchOf(const QList<TestRun>& runs)
{
    Batch batch;
    for (const TestRun& run : runs) {
        const QString id = run.id.toString(QUuid::WithoutBraces);
        batch.runs.append(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("serial"), serverText(run.serial)},
            {QStringLiteral("operator"), serverText(run.operatorName)},
            {QStringLiteral("station"), serverText(run.station)},
            {QStringLiteral("version"), serverText(run.version)},
            {QStringLiteral("mode"), modeName(run.mode)},
            {QStringLiteral("test"), serverText(run.test)},
            {QStringLiteral("start_ms"), run.start.toMSecsSinceEpoch()},
            {QStringLiteral("utc_offset_s"), run.start.offsetFromUtc()},
            {QStringLiteral("duration_ms"), run.durationMs},
            {QStringLiteral("outcome"), outcomeName(run.outcome)},
            {QStringLiteral("reason"), serverText(run.reason)},
            {QStringLiteral("profile"), serverText(run.profile)},
        });
        for (int s = 0; s < run.steps.size(); ++s) {
            const TestStep& step = run.steps[s];
            batch.steps.append(QJsonObject{
                {QStringLiteral("run_id"), id},
                {QStringLiteral("position"), s},
                {QStringLiteral("name"), serverText(step.name)},
                {QStringLiteral("start_ms"),
                 (step.start.isValid() ? step.start : run.start).toMSecsSinceEpoch()},
                {QStringLiteral("duration_ms"), step.durationMs},
                {QStringLiteral("outcome"), outcomeName(step.outcome)},
                {QStringLiteral("reason"), serverText(step.reason)},
            });
            for (int m = 0; m < step.measurements.size(); ++m) {
                const Measurement& measurement = step.measurements[m];
                batch.measurements.append(QJsonObject{
                    {QStringLiteral("run_id"), id},
                    {QStringLiteral("step"), s},
                    {QStringLiteral("position"), m},
                    {QStringLiteral("name"), serverText(measurement.name)},
                    {QStringLiteral("value"), serverText(measurement.value)},
                    {QStringLiteral("number"),
                     measurement.number ? QJsonValue(*measurement.number) : QJsonValue()},
                    {QStringLiteral("unit"), serverText(measurement.unit)},
                    {QStringLiteral("limit_value"), serverText(measurement.limit)},
                    {QStringLiteral("verdict"), verdictName(measurement.verdict)},
                });
            }
        }
    }
    return batch;
}

// One statement per table, each with the batch's rows as one JSON document: three
// round trips for any number of runs. ON CONFLICT DO NOTHING needs only the right to
// insert, and keeps what the server has.
const QString kInsertRuns = QStringLiteral(
    "INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time, utc_offset_s,"
    " duration_ms, outcome, reason, profile)"
    " SELECT id, serial, operator, station, version, mode, test,"
    "  timestamptz 'epoch' + start_ms * interval '1 millisecond', utc_offset_s, duration_ms, outcome, reason,"
    "  profile"
    " FROM json_to_recordset(CAST(? AS json)) AS r(id uuid, serial text, operator text, station text,"
    "  version text, mode text, test text, start_ms bigint, utc_offset_s integer, duration_ms bigint,"
    "  outcome text, reason text, profile text)"
    " ON CONFLICT DO NOTHING");
const QString kInsertSteps = QStringLiteral(
    "INSERT INTO steps (run_id, position, name, start_time, duration_ms, outcome, reason)"
    " SELECT run_id, position, name, timestamptz 'epoch' + start_ms * interval '1 millisecond',"
    "  duration_ms, outcome, reason"
    " FROM json_to_recordset(CAST(? AS json)) AS s(run_id uuid, position integer, name text,"
    "  start_ms bigint, duration_ms bigint, outcome text, reason text)"
    " ON CONFLICT DO NOTHING");
const QString kInsertMeasurements = QStringLiteral(
    "INSERT INTO measurements (run_id, step, position, name, value, number, unit, limit_value, verdict)"
    " SELECT run_id, step, position, name, value, number, unit, limit_value, verdict"
    " FROM json_to_recordset(CAST(? AS json)) AS m(run_id uuid, step integer, position integer,"
    "  name text, value text, number double precision, unit text, limit_value text, verdict text)"
    " ON CONFLICT DO NOTHING");

} // namespace

StoreResult<qint64> backlogSize(RecordStore& store)
{
    QSqlQuery query = store.connection().query();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM runs WHERE sent = 0 AND outcome IS NOT NULL")) ||
        !query.next())
        return store.connection().fault(query.lastError(), QStringLiteral("read the backlog in"));
    return query.value(0).toLongLong();
}

StoreResult<QList<TestRun>> unsentRuns(RecordStore& store, int limit)
{
    RunFilter filter;
    filter.unsentOnly = true;
    filter.limit = limit;
    QList<TestRun> runs;
    if (auto error = forEachRun(store, filter, RunOrder::OldestFirst, [&](const TestRun& run) {
            runs.append(run);
            return true;
        }))
        return *error;
    return runs;
}

StoreStatus markSent(RecordStore& store, const QList<QUuid>& runs)
{
    SqliteConnection& connection = store.connection();
    const QString doing = QStringLiteral("mark the runs sent in");
    if (auto error = connection.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return error;
    QSqlQuery update = connection.query();
    StoreStatus fault;
    if (connection.prepare(update, QStringLiteral("UPDATE runs SET sent = 1 WHERE uuid = ?"), fault)) {
        for (const QUuid& run : runs) {
            update.bindValue(0, run.toRfc4122());
            if (!update.exec()) {
                fault = connection.fault(update.lastError(), doing);
                break;
            }
        }
    }
    if (!fault)
        fault = connection.exec(QStringLiteral("COMMIT"));
    if (fault)
        connection.exec(QStringLiteral("ROLLBACK"));
    return fault;
}

StoreStatus sendRuns(LineConnection& server, const QList<TestRun>& runs)
{
    const QString doing = QStringLiteral("send the runs to");
    const Batch batch = batchOf(runs);
    if (auto error = server.exec(QStringLiteral("BEGIN"), doing))
        return error;
    const std::pair<const QString*, const QJsonArray*> statements[] = {
        {&kInsertRuns, &batch.runs},
        {&kInsertSteps, &batch.steps},
        {&kInsertMeasurements, &batch.measurements}};
    for (const auto& [sql, rows] : statements) {
        if (rows->isEmpty())
            continue;
        QSqlQuery insert = server.query();
        if (StoreStatus error = server.prepare(insert, *sql, doing)) {
            server.exec(QStringLiteral("ROLLBACK"), doing);
            return error;
        }
        insert.addBindValue(QString::fromUtf8(QJsonDocument(*rows).toJson(QJsonDocument::Compact)));
        if (!insert.exec()) {
            StoreError error = server.fault(insert.lastError(), doing);
            server.exec(QStringLiteral("ROLLBACK"), doing);
            return error;
        }
    }
    return server.exec(QStringLiteral("COMMIT"), doing);
}

StoreResult<int> forwardBatch(RecordStore& store, LineConnection& server, int batchSize)
{
    const StoreResult<QList<TestRun>> runs = unsentRuns(store, batchSize);
    if (!runs)
        return runs.error();
    if (runs->isEmpty())
        return 0;
    if (auto error = sendRuns(server, runs.value()))
        return *error;
    QList<QUuid> ids;
    ids.reserve(runs->size());
    for (const TestRun& run : runs.value())
        ids.append(run.id);
    if (auto error = markSent(store, ids))
        return *error;
    return int(ids.size());
}

} // namespace kv3

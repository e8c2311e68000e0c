// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunRecord.h"

#include "recording/ResultRecords.h"
#include "records/RecordExport.h"
#include "records/TestCatalog.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace station {

namespace {

// The step's readings by key, beside the fields of the same step where those have none
// of that name; the terminal a step opened is the runner's "terminal".
void addReadings(QJsonObject& fields, const kv3::TestStep& step)
{
    for (const kv3::Measurement& measurement : step.measurements) {
        const kv3::Reading* reading = kv3::findReading(kv3::measurementKey(measurement));
        const QString key = kv3::measurementKey(measurement);
        if ((reading && reading->terminal) || fields.contains(key))
            continue;
        fields.insert(key,
                      measurement.number ? QJsonValue(*measurement.number) : QJsonValue(measurement.value));
    }
}

QJsonObject withReadings(QJsonObject result, const kv3::TestRun& run)
{
    if (kv3::stepsOf(run.test).size() == 1) {
        for (const kv3::TestStep& step : run.steps)
            addReadings(result, step);
        return result;
    }
    for (const kv3::TestStep& step : run.steps) {
        if (!result.value(step.name).isObject())
            continue;
        QJsonObject fields = result.value(step.name).toObject();
        addReadings(fields, step);
        result.insert(step.name, fields);
    }
    return result;
}

} // namespace

RunRecord runRecordOf(const kv3::TestRun& run, QJsonObject result, const QString& error)
{
    RunRecord record;
    record.test = run.test;
    record.start = run.start;
    record.durationMs = run.durationMs;
    record.passed = run.outcome == kv3::Outcome::Pass;
    record.reason = kv3::failureReasons(run);
    if (!error.isEmpty())
        record.reason = record.reason.isEmpty() ? error : record.reason + QStringLiteral("; ") + error;
    record.result = withReadings(std::move(result), run);
    record.error = error;
    record.profile = run.profile;
    record.recorded = kv3::runJsonObject(run);
    for (const kv3::TestStep& step : run.steps) {
        for (const kv3::Measurement& measurement : step.measurements) {
            if (measurement.verdict == kv3::LimitVerdict::Unchecked)
                continue;
            record.limits.append(
                QJsonObject{{QStringLiteral("step"), step.name},
                            {QStringLiteral("key"), kv3::measurementKey(measurement)},
                            {QStringLiteral("measurement"), measurement.name},
                            {QStringLiteral("value"), measurement.value},
                            {QStringLiteral("limit"), measurement.limit},
                            {QStringLiteral("verdict"), kv3::verdictName(measurement.verdict)}});
        }
    }
    return record;
}

QByteArray jsonLine(const RunRecord& run)
{
    QJsonObject object = run.recorded;
    object.insert(QStringLiteral("result"), run.result);
    // The runner's reason names the error that ended the run too, as the error box says it.
    if (!run.passed)
        object.insert(QStringLiteral("reason"), run.reason);
    if (!run.error.isEmpty())
        object.insert(QStringLiteral("error"), run.error);
    if (!run.terminal.isEmpty())
        object.insert(QStringLiteral("terminal"), run.terminal);
    if (!run.profile.isEmpty())
        object.insert(QStringLiteral("limits"), run.limits);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray jsonSummary(int passed, int failed, bool interrupted)
{
    // Written out in this order (a JSON object would sort its keys), as scripts grep it.
    return QStringLiteral("{\"summary\":{\"passed\":%1,\"failed\":%2,\"interrupted\":%3}}\n")
        .arg(passed)
        .arg(failed)
        .arg(interrupted ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

namespace {

// The result fields worth a glance, on one line.
QString brief(const QJsonObject& result)
{
    QStringList parts;
    if (result.contains(QStringLiteral("card")) && result.value(QStringLiteral("card")).isString())
        parts += QStringLiteral("card %1 (%2)")
                     .arg(result.value(QStringLiteral("card")).toString())
                     .arg(result.value(QStringLiteral("number")).toInteger());
    if (result.contains(QStringLiteral("key")) && !result.value(QStringLiteral("key")).toString().isEmpty())
        parts += QStringLiteral("key %1").arg(result.value(QStringLiteral("key")).toString());
    if (result.contains(QStringLiteral("tracks"))) {
        const QJsonArray tracks = result.value(QStringLiteral("tracks")).toArray();
        for (int i = 0; i < tracks.size(); ++i)
            parts += QStringLiteral("track%1 \"%2\"").arg(i + 1).arg(tracks[i].toString());
    }
    for (const QString& key : kv3::autoSteps()) {
        if (result.value(key).isObject())
            parts += brief(result.value(key).toObject());
    }
    return parts.join(QStringLiteral("  "));
}

} // namespace

QString readableLine(const RunRecord& run)
{
    QString line = QStringLiteral("%1 %2 %3 ms")
                       .arg(run.test, -8)
                       .arg(run.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"), -5)
                       .arg(run.durationMs, 6);
    const QString details = run.passed ? brief(run.result) : run.reason;
    if (!details.isEmpty())
        line += QStringLiteral("  ") + details;
    return line;
}

QString summaryLine(int passed, int failed)
{
    return QStringLiteral("%1 passed, %2 failed").arg(passed).arg(failed);
}

} // namespace station

// SPDX-License-Identifier: GPL-3.0-or-later
// JSON lines: one run per line (see runJsonLine()).
#include "HiddenCharacters.h"
#include "RecordExport.h"
#include "RunExporter.h"
#include "TestCatalog.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace kv3 {

namespace {

QJsonObject stepObject(const TestStep& step)
{
    QJsonObject measurements;
    QJsonObject limits;
    for (const Measurement& m : step.measurements) {
        const QString key = measurementKey(m);
        measurements.insert(key, m.number ? QJsonValue(*m.number) : QJsonValue(m.value));
        if (m.verdict != LimitVerdict::Unchecked)
            limits.insert(key, QJsonObject{{QStringLiteral("limit"), m.limit},
                                           {QStringLiteral("verdict"), verdictName(m.verdict)}});
    }
    QJsonObject object{
        {QStringLiteral("name"), step.name},
        {QStringLiteral("start"), isoWithOffset(step.start)},
        {QStringLiteral("duration_ms"), step.durationMs},
        {QStringLiteral("outcome"), outcomeName(step.outcome)},
        {QStringLiteral("measurements"), measurements},
        {QStringLiteral("limits"), limits},
    };
    if (step.outcome != Outcome::Pass)
        object.insert(QStringLiteral("reason"), step.reason);
    return object;
}

class JsonLinesExporter : public RunExporter
{
public:
    explicit JsonLinesExporter(QIODevice& out) : m_out(out) {}

    void begin() override {}
    void write(const TestRun& run) override
    {
        if (m_out.write(runJsonLine(run)) < 0)
            m_failed = true;
    }
    void end() override {}
    bool failed() const override { return m_failed; }

private:
    QIODevice& m_out;
    bool m_failed = false;
};

// A character that shows as nothing is written as its \u escape: the line is the
// same JSON, and the text of the file shows what the record holds. (QJsonDocument
// escapes control characters itself; such characters appear only inside strings.)
QByteArray withHiddenEscaped(const QByteArray& json)
{
    if (std::all_of(json.cbegin(), json.cend(), [](char c) { return uchar(c) < 0x80; }))
        return json;
    const QString text = QString::fromUtf8(json);
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t u = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        if (!showsAsNothing(u)) {
            escaped += pair ? text.mid(i, 2) : QString(c);
        } else {
            for (int unit = 0; unit < (pair ? 2 : 1); ++unit)
                escaped += QStringLiteral("\\u") +
                           QString::number(text[i + unit].unicode(), 16).toUpper().rightJustified(4, u'0');
        }
        if (pair)
            ++i;
    }
    return escaped.toUtf8();
}

} // namespace

QJsonObject runJsonObject(const TestRun& run)
{
    QJsonArray steps;
    for (const TestStep& step : run.steps)
        steps.append(stepObject(step));
    const bool passed = run.outcome == Outcome::Pass;
    QJsonObject object{
        {QStringLiteral("id"), run.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("test"), run.test},
        {QStringLiteral("serial"), run.serial},
        {QStringLiteral("operator"), run.operatorName},
        {QStringLiteral("station"), run.station},
        {QStringLiteral("version"), run.version},
        {QStringLiteral("mode"), modeName(run.mode)},
        {QStringLiteral("profile"), run.profile.isEmpty() ? QJsonValue() : QJsonValue(run.profile)},
        {QStringLiteral("start"), isoWithOffset(run.start)},
        {QStringLiteral("duration_ms"), run.durationMs},
        {QStringLiteral("passed"), passed},
        {QStringLiteral("outcome"), outcomeName(run.outcome)},
        {QStringLiteral("steps"), steps},
    };
    if (!passed)
        object.insert(QStringLiteral("reason"), run.reason);
    return object;
}

QByteArray runJsonLine(const TestRun& run)
{
    return withHiddenEscaped(QJsonDocument(runJsonObject(run)).toJson(QJsonDocument::Compact)) + '\n';
}

std::unique_ptr<RunExporter> makeJsonLinesExporter(QIODevice& out)
{
    return std::make_unique<JsonLinesExporter>(out);
}

} // namespace kv3

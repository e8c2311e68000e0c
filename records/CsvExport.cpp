// SPDX-License-Identifier: GPL-3.0-or-later
// CSV as RFC 4180 has it: a header row, then a row per step with its run's columns
// (a run without steps has one row with the step's columns empty); fields with a comma,
// a quote or a line break in quotes, quotes doubled; CRLF between rows. UTF-8 with a
// byte-order mark (Excel reads the file as UTF-8 by it; LibreOffice asks). A field a
// spreadsheet would evaluate as a formula gets a leading apostrophe, so that a hostile
// serial stays text: the other exports and the database keep the text as typed.
// Each measurement a profile may check has its limit and verdict in the two columns
// after it ("reply_ms", "reply_ms_limit", "reply_ms_verdict"); the run's test profile
// has a column of its own, empty when no profile was in force.
#include "HiddenCharacters.h"
#include "RunExporter.h"
#include "TestCatalog.h"

#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

namespace kv3 {

namespace {

// A field starting with one of these is a formula (or the start of one) to a
// spreadsheet, unless it is a plain number such as a card's negative value.
bool evaluated(const QString& text)
{
    static const QString kStarts = QStringLiteral("=+-@\t\r");
    if (text.isEmpty() || !kStarts.contains(text.front()))
        return false;
    static const QRegularExpression kNumber(QStringLiteral(R"(^[-+]?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?$)"));
    return !kNumber.match(text).hasMatch();
}

QString field(const QString& typed)
{
    const QString text = evaluated(typed) ? u'\'' + typed : typed;
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

const QStringList kRunColumns{
    QStringLiteral("run_id"),      QStringLiteral("serial"),  QStringLiteral("operator"),
    QStringLiteral("station"),     QStringLiteral("version"), QStringLiteral("mode"),
    QStringLiteral("test"),        QStringLiteral("profile"), QStringLiteral("start"),
    QStringLiteral("duration_ms"), QStringLiteral("outcome"), QStringLiteral("reason"),
};
// The measurement columns: a column per reading of the catalog, and beside each one a
// profile may check its limit and verdict ("reply_ms", "reply_ms_limit",
// "reply_ms_verdict"); the readings that say which terminal a step opened come last,
// after other_measurements, so that the columns before them stand where they always
// stood.
struct MeasurementColumns
{
    QStringList names;                     // before other_measurements
    QStringList after;                     // after it
    QHash<QString, qsizetype> valueColumn; // by key, counted from the first measurement column
    QSet<QString> checkable;
};

const MeasurementColumns& measurementColumns()
{
    static const MeasurementColumns columns = [] {
        MeasurementColumns made;
        for (const Reading& reading : readingCatalog()) {
            if (reading.terminal)
                continue;
            const QString key = reading.key();
            made.valueColumn.insert(key, made.names.size());
            made.names += key;
            if (reading.limit != LimitKind::None) {
                made.checkable.insert(key);
                made.names += {key + QStringLiteral("_limit"), key + QStringLiteral("_verdict")};
            }
        }
        for (const Reading& reading : readingCatalog()) {
            if (reading.terminal) {
                made.valueColumn.insert(reading.key(), made.names.size() + 1 + made.after.size());
                made.after += reading.key();
            }
        }
        return made;
    }();
    return columns;
}

const QStringList kStepColumns{
    QStringLiteral("step"),         QStringLiteral("step_start"),  QStringLiteral("step_duration_ms"),
    QStringLiteral("step_outcome"), QStringLiteral("step_reason"),
};
// Measurements of no known column, as "key=value" pairs.
const QString kOtherColumn = QStringLiteral("other_measurements");

class CsvExporter : public RunExporter
{
public:
    explicit CsvExporter(QIODevice& out) : m_out(out) {}

    void begin() override
    {
        put(QByteArray("\xEF\xBB\xBF"));
        const MeasurementColumns& columns = measurementColumns();
        row(kRunColumns + kStepColumns + columns.names + QStringList{kOtherColumn} + columns.after);
    }

    void write(const TestRun& run) override
    {
        const QStringList runFields{
            run.id.toString(QUuid::WithoutBraces),
            // A character that shows as nothing is written as its code point: the text
            // in a spreadsheet's cell shows what the record holds.
            withHiddenShown(run.serial),
            withHiddenShown(run.operatorName),
            withHiddenShown(run.station),
            run.version,
            modeName(run.mode),
            run.test,
            withHiddenShown(run.profile),
            isoWithOffset(run.start),
            QString::number(run.durationMs),
            outcomeName(run.outcome),
            run.reason,
        };
        if (run.steps.isEmpty()) {
            QStringList empty;
            const MeasurementColumns& columns = measurementColumns();
            for (qsizetype i = 0; i < kStepColumns.size() + columns.names.size() + 1 + columns.after.size();
                 ++i)
                empty += QString();
            row(runFields + empty);
            return;
        }
        for (const TestStep& step : run.steps)
            row(runFields + stepFields(step));
    }

    void end() override {}
    bool failed() const override { return m_failed; }

private:
    static QStringList stepFields(const TestStep& step)
    {
        QStringList fields{step.name, isoWithOffset(step.start), QString::number(step.durationMs),
                           outcomeName(step.outcome), step.reason};
        const MeasurementColumns& columns = measurementColumns();
        QStringList values(columns.names.size() + 1 + columns.after.size());
        QStringList other;
        for (const Measurement& m : step.measurements) {
            const QString key = measurementKey(m);
            const qsizetype column = columns.valueColumn.value(key, -1);
            if (column >= 0)
                values[column] = m.value;
            if (column >= 0 && columns.checkable.contains(key)) {
                values[column + 1] = m.limit;
                values[column + 2] = verdictName(m.verdict);
            } else if (m.verdict != LimitVerdict::Unchecked) {
                // A checked reading without columns for its limit keeps it here.
                other +=
                    QStringLiteral("%1=%2 (limit %3: %4)").arg(key, m.value, m.limit, verdictName(m.verdict));
            } else if (column < 0) {
                other += key + u'=' + m.value;
            }
        }
        values[columns.names.size()] = other.join(QStringLiteral("; "));
        return fields + values;
    }

    void row(const QStringList& fields)
    {
        QString line;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += u',';
            line += field(fields[i]);
        }
        line += QStringLiteral("\r\n");
        put(line.toUtf8());
    }

    void put(const QByteArray& bytes)
    {
        if (m_out.write(bytes) < 0)
            m_failed = true;
    }

    QIODevice& m_out;
    bool m_failed = false;
};

} // namespace

std::unique_ptr<RunExporter> makeCsvExporter(QIODevice& out)
{
    return std::make_unique<CsvExporter>(out);
}

} // namespace kv3

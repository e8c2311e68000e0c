// The three exports read back by real consumers (junitparser for JUnit, Python's csv
// module, a JSON parser), with the texts a station may meet: quotes, SQL, XML and CSV
// specials, line breaks, Chinese, emoji, control characters and very long texts.
// (Serials and operators that no scanner types are refused: RecordSettingsTest.)
#include "records/RecordExport.h"

#include "RecordSamples.h"
#include "records/ResultRecords.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kv3;
using samples::at;

namespace {

// Texts that go into a record and come out of every export as they are.
const QStringList kLiteralTexts{
    QStringLiteral("O'Brien \"quoted\""),
    QStringLiteral("'); DROP TABLE runs;--"),
    QStringLiteral("<serial a=\"1\"> & </serial> ]]>"),
    QStringLiteral("a,b,\"c\",,"),
    QStringLiteral("序列号 🙂📦"),
    QStringLiteral(" leading and trailing "),
};
// Texts only a device gives (a track's data): line breaks and control characters.
const QString kMultiLine = QStringLiteral("line 1\r\nline 2\nline 3, \"quoted\" <&>");
const QString kControl = QStringLiteral("a\x01"
                                        "b\x1f"
                                        "c\x7f");
const QString kLong = QString(10000, u'长');

QJsonDocument runPython(const QString& script, const QString& file)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral(KV3_PYTHON3), {QStringLiteral(KV3_RECORDS_DATA "/") + script, file});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(python.readAllStandardOutput(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return json;
}

class RecordExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = samples::open(folder.database());
        ASSERT_TRUE(store);
        QDateTime start = at(QStringLiteral("2026-12-15T09:30:00.125"));
        for (const QString& text : kLiteralTexts) {
            TestRun run = samples::autoRun(text, start, Outcome::Fail);
            run.operatorName = text;
            run.station = text;
            run.reason = text + u'\n' + kMultiLine;
            run.steps[2].reason = run.reason;
            run.steps[2].measurements[0].value = text;
            runs.append(run);
            start = start.addSecs(60);
        }
        TestRun deviceTexts = samples::autoRun(QStringLiteral("SN-device"), start);
        deviceTexts.steps[2].measurements[0].value = kMultiLine;
        deviceTexts.steps[2].measurements[1].value = kControl;
        deviceTexts.steps[2].measurements[2].value = kLong;
        runs.append(deviceTexts);
        TestRun notReady = samples::singleRun(QStringLiteral("SN-none"), QStringLiteral("drawer"),
                                              start.addSecs(60), Outcome::NotReady);
        notReady.steps.clear();
        runs.append(notReady);
        ASSERT_TRUE(samples::noFault(store->writeRuns(runs)));
    }

    QString exportTo(ExportFormat format)
    {
        const QString path = folder.dir.filePath(QStringLiteral("export.") + exportSuffix(format));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(samples::noFault(exportRuns(*store, {}, format, file)));
        return path;
    }

    samples::Folder folder;
    std::unique_ptr<RecordStore> store;
    QList<TestRun> runs;
};

} // namespace

TEST_F(RecordExport, JunitReadsBackThroughJunitparser)
{
    const QJsonArray suites =
        runPython(QStringLiteral("read_junit.py"), exportTo(ExportFormat::Junit)).array();
    ASSERT_EQ(suites.size(), runs.size());
    for (int i = 0; i < runs.size(); ++i) {
        const TestRun& run = runs[i];
        SCOPED_TRACE(run.serial.left(40).toStdString());
        const QJsonObject suite = suites[i].toObject();
        EXPECT_EQ(suite["name"].toString(), run.test);
        EXPECT_EQ(suite["id"].toString(), run.id.toString(QUuid::WithoutBraces));
        EXPECT_EQ(suite["timestamp"].toString(), isoWithOffset(run.start));
        EXPECT_EQ(suite["hostname"].toString(), run.station);
        EXPECT_DOUBLE_EQ(suite["time"].toDouble(), run.durationMs / 1000.0);
        const QJsonObject properties = suite["properties"].toObject();
        EXPECT_EQ(properties["serial"].toString(), run.serial);
        EXPECT_EQ(properties["operator"].toString(), run.operatorName);
        EXPECT_EQ(properties["version"].toString(), run.version);
        EXPECT_EQ(properties["mode"].toString(), modeName(run.mode));
        EXPECT_EQ(properties["outcome"].toString(), outcomeName(run.outcome));

        const QJsonArray cases = suite["cases"].toArray();
        ASSERT_EQ(cases.size(), run.steps.size());
        EXPECT_EQ(suite["tests"].toInt(), run.steps.size());
        int failures = 0;
        for (int s = 0; s < run.steps.size(); ++s) {
            const TestStep& step = run.steps[s];
            const QJsonObject testcase = cases[s].toObject();
            EXPECT_EQ(testcase["name"].toString(), step.name);
            EXPECT_EQ(testcase["classname"].toString(), run.test);
            EXPECT_DOUBLE_EQ(testcase["time"].toDouble(), step.durationMs / 1000.0);
            const QJsonArray results = testcase["results"].toArray();
            if (step.outcome == Outcome::Pass) {
                EXPECT_TRUE(results.isEmpty());
            } else {
                ++failures;
                ASSERT_EQ(results.size(), 1);
                EXPECT_EQ(results[0]["type"].toString(), QStringLiteral("Failure"));
                EXPECT_EQ(results[0]["message"].toString(), step.reason);
                EXPECT_EQ(results[0]["text"].toString(), step.reason);
            }
            const QJsonObject measured = testcase["properties"].toObject();
            EXPECT_EQ(measured.size(), step.measurements.size());
            for (const Measurement& m : step.measurements) {
                // XML cannot carry control characters: they alone are replaced.
                QString expected = m.value;
                if (m.value == kControl)
                    expected = QStringLiteral("a\uFFFDb\uFFFDc\x7f");
                EXPECT_EQ(measured[measurementKey(m)].toString(), expected)
                    << measurementKey(m).toStdString();
            }
        }
        EXPECT_EQ(suite["failures"].toInt(), failures);
    }
}

TEST_F(RecordExport, CsvReadsBackThroughPythonsCsvModule)
{
    const QJsonObject csv = runPython(QStringLiteral("read_csv.py"), exportTo(ExportFormat::Csv)).object();
    EXPECT_TRUE(csv["bom"].toBool());
    const QJsonArray rows = csv["rows"].toArray();
    const QJsonArray header = rows.first().toArray();
    auto column = [&](const char* name) {
        for (int i = 0; i < header.size(); ++i) {
            if (header[i].toString() == QLatin1StringView(name))
                return i;
        }
        ADD_FAILURE() << "no column " << name;
        return 0;
    };
    int row = 1;
    for (const TestRun& run : runs) {
        SCOPED_TRACE(run.serial.left(40).toStdString());
        const int rowsOfRun = std::max<int>(1, int(run.steps.size()));
        for (int s = 0; s < rowsOfRun; ++s, ++row) {
            ASSERT_LT(row, rows.size());
            const QJsonArray fields = rows[row].toArray();
            ASSERT_EQ(fields.size(), header.size());
            EXPECT_EQ(fields[column("run_id")].toString(), run.id.toString(QUuid::WithoutBraces));
            EXPECT_EQ(fields[column("serial")].toString(), run.serial);
            EXPECT_EQ(fields[column("operator")].toString(), run.operatorName);
            EXPECT_EQ(fields[column("station")].toString(), run.station);
            EXPECT_EQ(fields[column("start")].toString(), isoWithOffset(run.start));
            EXPECT_EQ(fields[column("outcome")].toString(), outcomeName(run.outcome));
            EXPECT_EQ(fields[column("reason")].toString(), run.reason);
            if (run.steps.isEmpty()) {
                EXPECT_EQ(fields[column("step")].toString(), QString());
                continue;
            }
            const TestStep& step = run.steps[s];
            EXPECT_EQ(fields[column("step")].toString(), step.name);
            EXPECT_EQ(fields[column("step_outcome")].toString(), outcomeName(step.outcome));
            EXPECT_EQ(fields[column("step_reason")].toString(), step.reason);
            for (const Measurement& m : step.measurements) {
                const QByteArray key = measurementKey(m).toUtf8();
                EXPECT_EQ(fields[column(key.constData())].toString(), m.value) << key.constData();
            }
        }
    }
    EXPECT_EQ(row, rows.size());
}

TEST_F(RecordExport, JsonLinesHoldOneRunEachWithTheStationRunnersKeys)
{
    QFile file(exportTo(ExportFormat::JsonLines));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), runs.size() + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < runs.size(); ++i) {
        const TestRun& run = runs[i];
        SCOPED_TRACE(run.serial.left(40).toStdString());
        const QJsonObject line = QJsonDocument::fromJson(lines[i]).object();
        // The keys and forms kv3-test --json uses for the same facts.
        EXPECT_EQ(line["test"].toString(), run.test);
        EXPECT_EQ(line["start"].toString(), isoWithOffset(run.start));
        EXPECT_EQ(line["duration_ms"].toInteger(), run.durationMs);
        EXPECT_EQ(line["passed"].toBool(), run.outcome == Outcome::Pass);
        EXPECT_EQ(line.contains("reason"), run.outcome != Outcome::Pass);
        EXPECT_EQ(line["reason"].toString(), run.reason);
        EXPECT_EQ(line["serial"].toString(), run.serial);
        EXPECT_EQ(line["operator"].toString(), run.operatorName);
        EXPECT_EQ(line["station"].toString(), run.station);
        EXPECT_EQ(line["outcome"].toString(), outcomeName(run.outcome));
        const QJsonArray steps = line["steps"].toArray();
        ASSERT_EQ(steps.size(), run.steps.size());
        for (int s = 0; s < run.steps.size(); ++s) {
            const QJsonObject measured = steps[s]["measurements"].toObject();
            for (const Measurement& m : run.steps[s].measurements) {
                const QJsonValue value = measured[measurementKey(m)];
                if (m.number)
                    EXPECT_EQ(value.toDouble(), *m.number);
                else
                    EXPECT_EQ(value.toString(), m.value);
            }
        }
    }
}

TEST_F(RecordExport, ExportsOnlyTheFilteredRunsAndReportsAFailedWrite)
{
    RunFilter one;
    one.serial = QStringLiteral("SN-device");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(samples::noFault(exportRuns(*store, one, ExportFormat::JsonLines, buffer)));
    EXPECT_EQ(buffer.data().count('\n'), 1);

    QBuffer closed; // not open: every write fails
    const StoreStatus error = exportRuns(*store, {}, ExportFormat::Csv, closed);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message.startsWith(QStringLiteral("Cannot write the export")))
        << error->message.toStdString();
}

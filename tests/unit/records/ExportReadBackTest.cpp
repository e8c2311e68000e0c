// SPDX-License-Identifier: GPL-3.0-or-later
// The JUnit and CSV exports read back by real consumers: junitparser and Python's csv
// module (Debian's Python, on the Linux build: Wine cannot start it).
#include "RecordExportFixture.h"
#include "records/StepNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using namespace kv3;

namespace {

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

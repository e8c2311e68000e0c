// SPDX-License-Identifier: GPL-3.0-or-later
// The JUnit and CSV exports read back by real consumers: junitparser and Python's csv
// module (Debian's Python, on the Linux build: Wine cannot start it).
#include "RecordExportFixture.h"
#include "records/RecordStore.h"
#include "records/TestCatalog.h"

#include <QFile>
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

// The runs, written to a database of the folder and exported from it; the export's path.
QString exportOf(const samples::Folder& folder, const QList<TestRun>& runs, ExportFormat format)
{
    const std::unique_ptr<RecordStore> store = samples::open(folder.database());
    EXPECT_TRUE(store);
    if (!store)
        return {};
    EXPECT_TRUE(samples::noFault(store->writeRuns(runs)));
    const QString path = folder.dir.filePath(QStringLiteral("runs.") + exportSuffix(format));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(samples::noFault(exportRuns(*store, {}, format, file)));
    return path;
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
        EXPECT_EQ(properties["profile"].toString(),
                  run.profile.isEmpty() ? QStringLiteral("no profile") : run.profile);

        const QJsonArray cases = suite["cases"].toArray();
        // Steps never run and the outcome of a run no step explains come after the steps.
        ASSERT_GE(cases.size(), run.steps.size());
        EXPECT_EQ(suite["tests"].toInt(), cases.size());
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
                // The reason first, then each reading that failed its limit.
                const QString message = results[0]["message"].toString();
                EXPECT_EQ(results[0]["text"].toString(), message);
                EXPECT_TRUE(message.startsWith(step.reason)) << message.toStdString();
                int failedLimits = 0;
                for (const Measurement& m : step.measurements) {
                    if (m.verdict != LimitVerdict::Fail)
                        continue;
                    ++failedLimits;
                    EXPECT_TRUE(message.contains(
                        QStringLiteral("%1 = %2, limit %3").arg(measurementKey(m), m.value, m.limit)))
                        << message.toStdString();
                }
                if (failedLimits == 0) {
                    EXPECT_EQ(message, step.reason);
                }
            }
            const QJsonObject measured = testcase["properties"].toObject();
            qsizetype expectedProperties = 0;
            for (const Measurement& m : step.measurements) {
                const QString key = measurementKey(m);
                // XML cannot carry control characters: they alone are replaced.
                QString expected = m.value;
                if (m.value == kControl)
                    expected = QStringLiteral("a\uFFFDb\uFFFDc\x7f");
                EXPECT_EQ(measured[key].toString(), expected) << key.toStdString();
                ++expectedProperties;
                if (m.verdict == LimitVerdict::Unchecked) {
                    EXPECT_FALSE(measured.contains(key + QStringLiteral(".verdict")));
                    continue;
                }
                expectedProperties += 2;
                EXPECT_EQ(measured[key + QStringLiteral(".limit")].toString(), m.limit);
                EXPECT_EQ(measured[key + QStringLiteral(".verdict")].toString(), verdictName(m.verdict));
            }
            EXPECT_EQ(measured.size(), expectedProperties);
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
    auto column = [&](const QByteArray& name) {
        for (int i = 0; i < header.size(); ++i) {
            if (header[i].toString() == QString::fromUtf8(name))
                return i;
        }
        ADD_FAILURE() << "no column " << name.constData();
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
            EXPECT_EQ(fields[column("profile")].toString(), run.profile);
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
                // The limit and the verdict beside each reading a profile may check.
                if (!checkableMeasurementKeys().contains(measurementKey(m)))
                    continue;
                EXPECT_EQ(fields[column(key + "_limit")].toString(), m.limit) << key.constData();
                EXPECT_EQ(fields[column(key + "_verdict")].toString(), verdictName(m.verdict))
                    << key.constData();
            }
        }
    }
    EXPECT_EQ(row, rows.size());
}

// A run that did not pass counts as not passed to a JUnit reader, whatever stopped it,
// and the steps it never reached are skipped test cases.
TEST(JunitExport, ARunThatDidNotPassIsNeverGreen)
{
    using samples::at;
    samples::Folder folder;
    const QDateTime start = at(QStringLiteral("2026-12-15T09:30:00.000"));

    struct Case
    {
        const char* serial;
        std::optional<Outcome> outcome;
        int stepsRun;
        std::optional<Outcome> lastStep; // the outcome of the last step run
    };
    const Case cases[]{
        {"aborted", Outcome::Aborted, 2, Outcome::Aborted},            // SIGINT during the iButton
        {"unfinished", std::nullopt, 2, Outcome::Pass},                // killed between steps
        {"not-ready", Outcome::NotReady, 0, std::nullopt},             // no terminal at all
        {"not-ready-drawer", Outcome::NotReady, 4, Outcome::NotReady}, // no printer for the drawer
        {"error", Outcome::Error, 1, Outcome::Pass},                   // an error after the RFID
        {"fail-no-step", Outcome::Fail, 4, Outcome::Pass},             // the run's own verdict
    };
    QList<TestRun> runs;
    for (const Case& c : cases) {
        TestRun run = samples::autoRun(QString::fromLatin1(c.serial), start, Outcome::Pass);
        run.outcome = c.outcome;
        run.reason = c.outcome ? QStringLiteral("stopped") : QString();
        run.steps.resize(c.stepsRun);
        if (c.lastStep)
            run.steps.last().outcome = *c.lastStep;
        runs.append(run);
    }
    const QJsonArray suites =
        runPython(QStringLiteral("read_junit.py"), exportOf(folder, runs, ExportFormat::Junit)).array();
    ASSERT_EQ(suites.size(), std::size(cases));
    for (const QJsonValue& value : suites) {
        const QJsonObject suite = value.toObject();
        const QString serial = suite["properties"].toObject()["serial"].toString();
        SCOPED_TRACE(serial.toStdString());
        const Case& c = *std::find_if(std::begin(cases), std::end(cases),
                                      [&](const Case& c) { return serial == QLatin1StringView(c.serial); });
        EXPECT_GE(suite["failures"].toInt() + suite["errors"].toInt(), 1);
        QStringList skippedNames;
        int counted = 0;
        int errors = 0, failures = 0;
        for (const QJsonValue& testcase : suite["cases"].toArray()) {
            const QJsonArray results = testcase["results"].toArray();
            for (const QJsonValue& result : results) {
                errors += result["type"].toString() == QStringLiteral("Error");
                failures += result["type"].toString() == QStringLiteral("Failure");
            }
            counted += !results.isEmpty() && results[0]["type"].toString() != QStringLiteral("Skipped");
            if (!results.isEmpty() && results[0]["type"].toString() == QStringLiteral("Skipped"))
                skippedNames += testcase["name"].toString();
        }
        EXPECT_GE(counted, 1) << "no failure or error element";
        // The suite's counts are its elements' (a report viewer may read either).
        EXPECT_EQ(suite["errors"].toInt(), errors);
        EXPECT_EQ(suite["failures"].toInt(), failures);
        QStringList notRun = autoSteps().mid(c.stepsRun);
        if (c.lastStep == Outcome::Aborted)
            notRun.prepend(autoSteps()[c.stepsRun - 1]);
        EXPECT_EQ(skippedNames, notRun);
        EXPECT_EQ(suite["skipped"].toInt(), notRun.size());
        EXPECT_EQ(suite["tests"].toInt(), suite["cases"].toArray().size());
    }
}

// Texts a spreadsheet would evaluate reach the CSV with an apostrophe in front (plain
// numbers, such as a card's negative value, stay numbers); the JSON lines keep them as
// typed. A field that is only a line feed is quoted, or the row would break in two.
TEST(CsvExport, CellsASpreadsheetWouldEvaluateStayText)
{
    const struct
    {
        QString typed;
        QString inCsv;
    } cases[]{
        {QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("'=cmd|' /C calc'!A0")},
        {QStringLiteral("+1+2"), QStringLiteral("'+1+2")},
        {QStringLiteral("-2+3"), QStringLiteral("'-2+3")},
        {QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)")},
        {QStringLiteral("\tx"), QStringLiteral("'\tx")},
        {QStringLiteral("\rx"), QStringLiteral("'\rx")},
        {QStringLiteral("-1710082986"), QStringLiteral("-1710082986")},
        {QStringLiteral("-12.5"), QStringLiteral("-12.5")},
        {QStringLiteral("1e-3"), QStringLiteral("1e-3")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QStringLiteral("\n"), QStringLiteral("\n")},
    };
    samples::Folder folder;
    QList<TestRun> runs;
    QDateTime start = samples::at(QStringLiteral("2026-12-15T09:30:00.000"));
    for (const auto& c : cases) {
        TestRun run = samples::singleRun(c.typed, QStringLiteral("drawer"), start, Outcome::Fail);
        run.operatorName = c.typed;
        run.steps[0].reason = c.typed;
        runs.append(run);
        start = start.addSecs(60);
    }
    const QJsonArray rows =
        runPython(QStringLiteral("read_csv.py"), exportOf(folder, runs, ExportFormat::Csv))
            .object()["rows"]
            .toArray();
    ASSERT_EQ(rows.size(), std::size(cases) + 1);
    const QJsonArray header = rows[0].toArray();
    const qsizetype serial = header.toVariantList().indexOf(QStringLiteral("serial"));
    const qsizetype op = header.toVariantList().indexOf(QStringLiteral("operator"));
    const qsizetype reason = header.toVariantList().indexOf(QStringLiteral("step_reason"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QJsonArray fields = rows[i + 1].toArray();
        SCOPED_TRACE(cases[i].typed.toStdString());
        ASSERT_EQ(fields.size(), header.size());
        EXPECT_EQ(fields[serial].toString(), cases[i].inCsv);
        EXPECT_EQ(fields[op].toString(), cases[i].inCsv);
        EXPECT_EQ(fields[reason].toString(), cases[i].inCsv);
    }

    samples::Folder jsonFolder;
    QFile lines(exportOf(jsonFolder, runs, ExportFormat::JsonLines));
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    for (const auto& c : cases)
        EXPECT_EQ(QJsonDocument::fromJson(lines.readLine())["serial"].toString(), c.typed);
}

// The CSV of a hostile serial, opened by LibreOffice and saved as xlsx, holds no formula.
TEST(CsvExport, LibreOfficeOpensAHostileSerialAsText)
{
    const QString hostile = QStringLiteral("=cmd|' /C calc'!A0");
    samples::Folder folder;
    TestRun run =
        samples::autoRun(hostile, samples::at(QStringLiteral("2026-12-15T09:30:00.000")), Outcome::Fail);
    run.operatorName = QStringLiteral("@SUM(1+1)*cmd|' /C calc'!A0");
    const QString csv = exportOf(folder, {run}, ExportFormat::Csv);

    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral(KV3_PYTHON3),
                 {QStringLiteral(KV3_RECORDS_DATA "/csv_formulas.py"), QStringLiteral(KV3_SOFFICE), csv});
    ASSERT_TRUE(python.waitForFinished(300000));
    ASSERT_EQ(python.exitCode(), 0);
    const QJsonObject sheet = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    EXPECT_EQ(sheet["formulas"].toArray(), QJsonArray()) << "formula cells in the sheet";
    EXPECT_TRUE(sheet["strings"].toArray().contains(QJsonValue(hostile)) ||
                sheet["strings"].toArray().contains(QJsonValue(u'\'' + hostile)))
        << "the serial is not a text cell";
}

// A name stored with a character that shows as nothing (before such names were
// refused, or written by hand) shows it in every export: as its code point in the CSV
// and the JUnit XML, as its \u escape in the JSON lines, which still read back to the
// text stored.
TEST(RecordExports, StoredInvisibleCharactersShowInEveryExport)
{
    const QString serial = QStringLiteral("KV3\u034F1");
    const QString op = QStringLiteral("王\uFEFF工\U000E0100");
    TestRun run = samples::singleRun(serial, QStringLiteral("drawer"),
                                     samples::at(QStringLiteral("2026-12-15T09:30:00.000")), Outcome::Pass);
    run.operatorName = op;
    samples::Folder folder;

    const QJsonArray rows =
        runPython(QStringLiteral("read_csv.py"), exportOf(folder, {run}, ExportFormat::Csv))
            .object()["rows"]
            .toArray();
    ASSERT_EQ(rows.size(), 2);
    const QVariantList header = rows[0].toArray().toVariantList();
    const QJsonArray fields = rows[1].toArray();
    EXPECT_EQ(fields[header.indexOf(QStringLiteral("serial"))].toString(), QStringLiteral("KV3<U+034F>1"));
    EXPECT_EQ(fields[header.indexOf(QStringLiteral("operator"))].toString(),
              QStringLiteral("王<U+FEFF>工<U+E0100>"));

    samples::Folder junitFolder;
    const QJsonObject properties =
        runPython(QStringLiteral("read_junit.py"), exportOf(junitFolder, {run}, ExportFormat::Junit))
            .array()
            .at(0)
            .toObject()["properties"]
            .toObject();
    EXPECT_EQ(properties["serial"].toString(), QStringLiteral("KV3<U+034F>1"));
    EXPECT_EQ(properties["operator"].toString(), QStringLiteral("王<U+FEFF>工<U+E0100>"));

    samples::Folder jsonFolder;
    QFile lines(exportOf(jsonFolder, {run}, ExportFormat::JsonLines));
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    const QByteArray line = lines.readLine();
    EXPECT_TRUE(line.contains(R"("serial":"KV3\u034F1")")) << line.constData();
    EXPECT_TRUE(line.contains(R"("operator":"王\uFEFF工\uDB40\uDD00")")) << line.constData();
    EXPECT_EQ(QJsonDocument::fromJson(line)["serial"].toString(), serial);
    EXPECT_EQ(QJsonDocument::fromJson(line)["operator"].toString(), op);
}

// The .xlsx of identities a spreadsheet would change, as openpyxl reads it and as
// LibreOffice makes of it: every identity a text cell as typed (000123, 1E5, a date, a
// card 0E123456, an all-zero key, a formula), numbers as numbers, times as date-times
// on the station's clock; no formula anywhere.
TEST(XlsxExport, IdentitiesStayTextNumbersNumbersAndTimesDateTimes)
{
    const QStringList serials{QStringLiteral("000123"), QStringLiteral("1E5"), QStringLiteral("2027-01-03"),
                              QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("KV3\u034F1")};
    QList<TestRun> runs;
    QDateTime start = samples::at(QStringLiteral("2026-12-15T09:30:00.250"));
    for (const QString& serial : serials) {
        TestRun run = samples::singleRun(serial, QStringLiteral("rfid"), start, Outcome::Pass);
        run.steps[0].measurements = {
            {QStringLiteral("card"),
             QStringLiteral("0E123456"),
             std::nullopt,
             {},
             QStringLiteral("0E123456"),
             LimitVerdict::Pass},
            {QStringLiteral("number"),
             QStringLiteral("-1710082986"),
             -1710082986.0,
             {},
             {},
             LimitVerdict::Unchecked},
            {QStringLiteral("key"),
             QStringLiteral("0000000000000000"),
             std::nullopt,
             {},
             {},
             LimitVerdict::Unchecked},
            {QStringLiteral("reply"), QStringLiteral("12.5"), 12.5, QStringLiteral("ms"),
             QStringLiteral("300"), LimitVerdict::Pass},
        };
        runs.append(run);
        start = start.addSecs(60);
    }
    samples::Folder folder;
    const QString xlsx = exportOf(folder, runs, ExportFormat::Xlsx);

    for (const bool throughLibreOffice : {false, true}) {
        SCOPED_TRACE(throughLibreOffice ? "LibreOffice" : "openpyxl");
        QProcess python;
        python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral(KV3_RECORDS_DATA "/read_xlsx.py")};
        if (throughLibreOffice)
            arguments << QStringLiteral(KV3_SOFFICE);
        python.start(QStringLiteral(KV3_PYTHON3), arguments << xlsx);
        ASSERT_TRUE(python.waitForFinished(300000));
        ASSERT_EQ(python.exitCode(), 0);
        const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        ASSERT_EQ(book.keys(), (QStringList{QStringLiteral("readings"), QStringLiteral("runs")}));
        const QJsonArray runRows = book["runs"].toArray();
        const QJsonArray readingRows = book["readings"].toArray();
        ASSERT_EQ(runRows.size(), serials.size() + 1);
        ASSERT_EQ(readingRows.size(), 4 * serials.size() + 1);
        const auto column = [](const QJsonArray& rows, const char* name) {
            const QJsonArray header = rows[0].toArray();
            for (qsizetype i = 0; i < header.size(); ++i) {
                if (header[i].toArray()[1].toString() == QLatin1StringView(name))
                    return i;
            }
            ADD_FAILURE() << "no column " << name;
            return qsizetype(0);
        };
        // A cell as its JSON text: ["s","000123"], ["n",12.5].
        const auto cellOf = [](const QJsonArray& rows, qsizetype row, qsizetype col) {
            return QJsonDocument(rows[row].toArray()[col].toArray())
                .toJson(QJsonDocument::Compact)
                .toStdString();
        };
        const auto cellText = [](const QJsonArray& cell) {
            return QJsonDocument(cell).toJson(QJsonDocument::Compact).toStdString();
        };
        const auto text = [&](const QString& value) {
            return cellText(QJsonArray{QStringLiteral("s"), value});
        };
        for (qsizetype r = 1; r < runRows.size(); ++r) {
            const TestRun& run = runs[r - 1];
            SCOPED_TRACE(run.serial.toStdString());
            const QString shownSerial = r == 5 ? QStringLiteral("KV3<U+034F>1") : run.serial;
            EXPECT_EQ(cellOf(runRows, r, column(runRows, "serial")), text(shownSerial));
            EXPECT_EQ(cellOf(runRows, r, column(runRows, "run_id")),
                      text(run.id.toString(QUuid::WithoutBraces)));
            EXPECT_EQ(cellOf(runRows, r, column(runRows, "duration_ms")),
                      cellText(QJsonArray{QStringLiteral("n"), double(run.durationMs)}));
            // The station's clock, to the millisecond, with its offset beside it.
            const QJsonArray started = runRows[r].toArray()[column(runRows, "start")].toArray();
            EXPECT_EQ(started[0].toString(), QStringLiteral("d"));
            EXPECT_EQ(
                QDateTime::fromString(started[1].toString(), Qt::ISODateWithMs).toString(Qt::ISODateWithMs),
                run.start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
            EXPECT_EQ(cellOf(runRows, r, column(runRows, "utc_offset")), text(QStringLiteral("+08:00")));
        }
        for (qsizetype r = 1; r < readingRows.size(); r += 4) {
            const qsizetype value = column(readingRows, "value");
            EXPECT_EQ(cellOf(readingRows, r, value), text(QStringLiteral("0E123456")));
            EXPECT_EQ(cellOf(readingRows, r + 1, value),
                      cellText(QJsonArray{QStringLiteral("n"), -1710082986}));
            EXPECT_EQ(cellOf(readingRows, r + 2, value), text(QStringLiteral("0000000000000000")));
            EXPECT_EQ(cellOf(readingRows, r + 3, value), cellText(QJsonArray{QStringLiteral("n"), 12.5}));
            EXPECT_EQ(cellOf(readingRows, r + 3, column(readingRows, "reading")),
                      text(QStringLiteral("reply_ms")));
            EXPECT_EQ(cellOf(readingRows, r + 3, column(readingRows, "limit")), text(QStringLiteral("300")));
            EXPECT_EQ(cellOf(readingRows, r + 3, column(readingRows, "verdict")),
                      text(QStringLiteral("pass")));
        }
        for (const QJsonArray& rows : {runRows, readingRows}) {
            for (const QJsonValue& row : rows) {
                for (const QJsonValue& c : row.toArray())
                    EXPECT_NE(c.toArray()[0].toString(), QStringLiteral("f")) << "a formula cell";
            }
        }
    }
}

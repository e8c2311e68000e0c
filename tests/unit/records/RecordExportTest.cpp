// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON lines export read back by a JSON parser, with the texts of the export
// fixture, and what every export shares: the filter and a failed write. (JUnit and CSV
// read back by their consumers: ExportReadBackTest; serials and operators that no
// scanner types are refused: RecordSettingsTest.)
#include "RecordExportFixture.h"
#include "records/TestCatalog.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace kv3;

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
        // No profile is null, not a profile named "".
        EXPECT_EQ(line["profile"],
                  run.profile.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(run.profile));
        const QJsonArray steps = line["steps"].toArray();
        ASSERT_EQ(steps.size(), run.steps.size());
        for (int s = 0; s < run.steps.size(); ++s) {
            const QJsonObject measured = steps[s]["measurements"].toObject();
            const QJsonObject limits = steps[s]["limits"].toObject();
            qsizetype checked = 0;
            for (const Measurement& m : run.steps[s].measurements) {
                const QJsonValue value = measured[measurementKey(m)];
                if (m.number)
                    EXPECT_EQ(value.toDouble(), *m.number);
                else
                    EXPECT_EQ(value.toString(), m.value);
                if (m.verdict == LimitVerdict::Unchecked)
                    continue;
                ++checked;
                const QJsonObject limit = limits[measurementKey(m)].toObject();
                EXPECT_EQ(limit["limit"].toString(), m.limit);
                EXPECT_EQ(limit["verdict"].toString(), verdictName(m.verdict));
            }
            EXPECT_EQ(limits.size(), checked) << "only checked measurements have a limit";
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

    // A full disk in the middle of a long export says so, in the system's words (the
    // file device forgets them at its next write).
    if (!QFile::exists(QStringLiteral("/dev/full")))
        return;
    const RunWalk manyRuns = [&](const RunVisitor& visit) {
        for (int i = 0; i < 2000; ++i) {
            if (!visit(runs[i % runs.size()]))
                break;
        }
        return StoreStatus{};
    };
    for (const ExportFormat format : {ExportFormat::Junit, ExportFormat::Csv, ExportFormat::JsonLines}) {
        SCOPED_TRACE(exportSuffix(format).toStdString());
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        const StoreStatus fault = exportRuns(manyRuns, format, full);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->message, QStringLiteral("Cannot write the export \"/dev/full\": %1")
                                      .arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }
}

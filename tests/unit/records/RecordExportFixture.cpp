// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordExportFixture.h"

#include <QFile>

using namespace kv3;
using samples::at;

const QStringList kLiteralTexts{
    QStringLiteral("O'Brien \"quoted\""),
    QStringLiteral("'); DROP TABLE runs;--"),
    QStringLiteral("<serial a=\"1\"> & </serial> ]]>"),
    QStringLiteral("a,b,\"c\",,"),
    QStringLiteral("序列号 🙂📦"),
    QStringLiteral(" leading and trailing "),
};
const QString kMultiLine = QStringLiteral("line 1\r\nline 2\nline 3, \"quoted\" <&>");
const QString kControl = QStringLiteral("a\x01"
                                        "b\x1f"
                                        "c\x7f");
const QString kLong = QString(10000, u'长');

void RecordExport::SetUp()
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
    // Readings that failed the profile's limits: a slow reply, and a track read short
    // (with a quote and a comma in the limit, as a pattern may have).
    // (Track 3 as it starts on a card: "+99?" would reach the CSV as text, "'+99?".)
    TestRun slow = samples::rfidReplyAfter(QStringLiteral("SN-slow"), start.addSecs(20), 742);
    slow.steps[2].measurements[2].value = QStringLiteral(";99?");
    runs.append(slow);
    TestRun shortTrack = samples::autoRun(QStringLiteral("SN-track"), start.addSecs(40));
    shortTrack.steps[2].measurements[1].value = QStringLiteral(";1234=567?");
    shortTrack.steps[2].measurements[2].value = QStringLiteral(";99?");
    runs.append(samples::failingLimit(shortTrack, QStringLiteral("card"), QStringLiteral("track2"),
                                      QStringLiteral(";1234=5678?"),
                                      QStringLiteral("track 2: expected ';1234=5678?', read ';1234=567?'")));
    TestRun notReady = samples::singleRun(QStringLiteral("SN-none"), QStringLiteral("drawer"),
                                          start.addSecs(60), Outcome::NotReady);
    notReady.steps.clear();
    runs.append(notReady);
    ASSERT_TRUE(samples::noFault(store->writeRuns(runs)));
}

QString RecordExport::exportTo(ExportFormat format)
{
    const QString path = folder.dir.filePath(QStringLiteral("export.") + exportSuffix(format));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(samples::noFault(exportRuns(*store, {}, format, file)));
    return path;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The questions about limits asked of the line's server, read through a viewer's
// login: the same answers as the station's file gives for the same runs, and the
// records window's reply-time chart from the server.
#include "LineFixture.h"
#include "line/Outbox.h"
#include "line/RecordSources.h"
#include "recordsview/RecordsWindow.h"
#include "recordsview/ReplyTimeChart.h"

#include <QLabel>
#include <QTabWidget>
#include <qcustomplot.h>

using namespace line;

namespace {

// ASSERT_EQ on the sizes returns from this helper at once, so the loop never indexes past the end
// of the server's list. It ends only the helper: the calling test goes on with its next filter.
void expectSameTimes(const QList<kv3::ReplyTimes>& server, const QList<kv3::ReplyTimes>& file)
{
    ASSERT_EQ(server.size(), file.size());
    for (qsizetype i = 0; i < file.size(); ++i) {
        SCOPED_TRACE(file[i].reader.toStdString() + " " + file[i].day.toString().toStdString());
        EXPECT_EQ(server[i].reader, file[i].reader);
        EXPECT_EQ(server[i].day, file[i].day);
        EXPECT_EQ(server[i].replies, file[i].replies);
        EXPECT_DOUBLE_EQ(server[i].medianMs, file[i].medianMs);
        EXPECT_DOUBLE_EQ(server[i].p95Ms, file[i].p95Ms);
    }
}

} // namespace

TEST(LineLimits, TheServerAnswersAsTheStationsFileDoes)
{
    LineDatabase db({QStringLiteral("bench-1")});
    LocalStation local;
    const QList<kv3::TestRun> runs = samples::limitRuns();
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    auto station = connectOrFail(db.stationUri(QStringLiteral("bench-1")));
    ASSERT_TRUE(station);
    // One batch of up to 100 has to carry the whole sample. A run left behind in the outbox would
    // make the two sources differ for a reason that has nothing to do with their queries.
    ASSERT_EQ(kv3::forwardBatch(*local.store, *station, 100).value(), runs.size());

    auto opened = kv3::openRecordFile(local.path());
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    auto onServer = kv3::openRecordSource(db.addViewer(QStringLiteral("kv3-limits-viewer")));
    ASSERT_TRUE(onServer.ok()) << onServer.error().message.toStdString();
    // Both references borrow from the results above, which therefore have to live until the last
    // comparison.
    kv3::RecordSource& file = *opened.value();
    kv3::RecordSource& server = *onServer.value();

    kv3::RunFilter secondDay;
    // Both ends of a window are inclusive, so the same date twice selects that one day.
    secondDay.since = secondDay.until = QDate(2026, 12, 15);
    kv3::RunFilter demo;
    demo.mode = kv3::modeName(kv3::RunMode::Demo);
    for (const kv3::RunFilter& filter : {kv3::RunFilter{}, secondDay, demo}) {
        SCOPED_TRACE(filter.mode.toStdString() + (filter.since ? " one day" : ""));
        const auto failing = server.failingMeasurements(filter);
        ASSERT_TRUE(failing.ok()) << failing.error().message.toStdString();
        // Two empty lists would compare equal, so the server's answer must hold something before
        // it is compared with the file's. The reply times get the same check.
        EXPECT_FALSE(failing->isEmpty());
        EXPECT_EQ(failing.value(), file.failingMeasurements(filter).value());
        const auto profiles = server.yieldPerProfile(filter);
        ASSERT_TRUE(profiles.ok()) << profiles.error().message.toStdString();
        EXPECT_EQ(profiles.value(), file.yieldPerProfile(filter).value());
        const auto times = server.replyTimes(filter);
        ASSERT_TRUE(times.ok()) << times.error().message.toStdString();
        EXPECT_FALSE(times->isEmpty());
        expectSameTimes(times.value(), file.replyTimes(filter).value());
    }

    // The window on the server draws the same reply times.
    records::RecordsWindow window(db.addViewer(QStringLiteral("kv3-limits-window")));
    auto* problem = window.findChild<QLabel*>(QStringLiteral("problemLabel"));
    // The window is not shown here, so isVisible() would be false whatever the label's state.
    // isVisibleTo() tells whether the label would appear along with the window.
    EXPECT_FALSE(problem->isVisibleTo(&window)) << problem->text().toStdString();
    auto* replies = window.findChild<QCustomPlot*>(QStringLiteral("replyPlot"));
    // A chart is read when its tab shows.
    window.findChild<QTabWidget*>(QStringLiteral("detailTabs"))->setCurrentWidget(replies->parentWidget());
    ASSERT_EQ(replies->graphCount(), 4); // card and rfid, a median and a p95 each
    // Graphs count from 0, so the fourth is the p95 of rfid; the name is checked before its values
    // are read.
    QCPGraph* rfidP95 = replies->graph(3);
    EXPECT_EQ(rfidP95->name(), records::ReplyTimeChart::p95Name(QStringLiteral("rfid")));
    ASSERT_EQ(rfidP95->data()->size(), 2);
    // The plot keeps its points sorted by key, so index 1 is the later of the two.
    EXPECT_DOUBLE_EQ(rfidP95->data()->at(1)->value, 390);
}

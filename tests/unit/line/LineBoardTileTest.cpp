// SPDX-License-Identifier: GPL-3.0-or-later
// A board tile's units of today: the units whose first run on the line was today's at
// that station, however they were retested, and none first tested elsewhere or before.
#include "LineFixture.h"
#include "board/LineState.h"
#include "line/Outbox.h"
#include "records/TestCatalog.h"

#include <QJsonObject>

using namespace line;

TEST(LineBoardTile, CountsTheUnitsFirstTestedTodayAtTheStation)
{
    LineDatabase db({QStringLiteral("tile-1"), QStringLiteral("tile-2")});
    const QDateTime today = QDateTime(QDateTime::currentDateTimeUtc().date(), QTime(0, 0), Qt::UTC);
    QList<kv3::TestRun> runs;
    auto run = [&](const char* station, const char* serial, QDateTime start, kv3::Outcome outcome) {
        kv3::TestRun r = samples::singleRun(QString::fromLatin1(serial), kv3::step::kRfid,
                                            start.toOffsetFromUtc(0), outcome);
        r.station = QString::fromLatin1(station);
        r.mode = kv3::RunMode::Production;
        runs.append(r);
    };
    run("tile-1", "U1", today.addSecs(-3600), kv3::Outcome::Pass); // yesterday's unit, retested today
    run("tile-1", "U1", today.addSecs(1), kv3::Outcome::Fail);
    run("tile-1", "U2", today.addSecs(2), kv3::Outcome::Fail); // failed first, then passed
    run("tile-1", "U2", today.addSecs(3), kv3::Outcome::Pass);
    run("tile-1", "U3", today.addSecs(4), kv3::Outcome::Pass);
    run("tile-2", "U4", today.addSecs(5), kv3::Outcome::Pass); // first tested at the other station
    run("tile-1", "U4", today.addSecs(6), kv3::Outcome::Pass);
    run("tile-1", "U5", today.addSecs(7), kv3::Outcome::NotReady); // never tested
    LocalStation local;
    ASSERT_TRUE(samples::noFault(local.store->writeRuns(runs)));
    for (const char* name : {"tile-1", "tile-2"}) {
        auto station = connectOrFail(db.stationUri(QString::fromLatin1(name)));
        ASSERT_TRUE(station);
        ASSERT_TRUE(kv3::forwardBatch(*local.store, *station, 100).ok());
    }
    auto viewer = connectOrFail(db.addViewer(QStringLiteral("kv3-tile-viewer")));
    ASSERT_TRUE(viewer);
    const auto tiles = board::stationTiles(*viewer);
    ASSERT_TRUE(tiles) << tiles.error().message.toStdString();
    ASSERT_EQ(tiles->size(), 2);
    const QJsonObject first = tiles->at(0).toObject(), second = tiles->at(1).toObject();
    EXPECT_EQ(first.value(QStringLiteral("station")).toString(), QStringLiteral("tile-1"));
    EXPECT_EQ(first.value(QStringLiteral("units")).toInt(), 2); // U2 and U3
    EXPECT_EQ(first.value(QStringLiteral("passedFirstTime")).toInt(), 1);
    EXPECT_EQ(second.value(QStringLiteral("units")).toInt(), 1);
    EXPECT_EQ(second.value(QStringLiteral("passedFirstTime")).toInt(), 1);
}

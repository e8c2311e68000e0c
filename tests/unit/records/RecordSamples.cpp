// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordSamples.h"

#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "recording/ResultRecords.h"
#include "records/TestCatalog.h"

#include <gtest/gtest.h>

namespace samples {

QDateTime at(const QString& wall, int offsetSeconds)
{
    QDateTime time = QDateTime::fromString(wall, Qt::ISODate);
    time.setOffsetFromUtc(offsetSeconds);
    return time;
}

namespace {

kv3::TestRun header(const QString& serial, const QString& who, const QString& station, const QString& test,
                    const QDateTime& start)
{
    kv3::TestRun run;
    run.id = QUuid::createUuid();
    run.serial = serial;
    run.operatorName = who;
    run.station = station;
    run.version = QStringLiteral("0.1");
    run.test = test;
    run.start = start;
    return run;
}

} // namespace

kv3::TestRun autoRun(const QString& serial, const QDateTime& start, kv3::Outcome outcome)
{
    kv3::TestRun run =
        header(serial, QStringLiteral("王工"), QStringLiteral("bench-1"), kv3::kAutoTest, start);
    run.durationMs = 12500;
    run.outcome = outcome;

    kv3::RfidResult rfid;
    rfid.number = -1710082986;
    rfid.bytes = {0x9A, 0x12, 0x34, 0x56};
    rfid.requests = 2;
    rfid.replies = 1;
    kv3::IbuttonResult key;
    key.key = QByteArray::fromHex("0102A0FF");
    key.replies = 1;
    kv3::CardResult card;
    card.tracks = {QStringLiteral("%B1234^磁卡?"), QStringLiteral(";1234=5678?"),
                   outcome == kv3::Outcome::Pass ? QStringLiteral("+99?") : kv3::kNoResult};
    card.replies = 1;

    QList<kv3::TestStep> steps{kv3::readerStep(rfid), kv3::readerStep(key), kv3::readerStep(card),
                               kv3::drawerStep(1)};
    steps[0].measurements += kv3::replyTime(12.5);
    // Judged by a profile: the reply time within its limit, and the key checked too.
    run.profile = QStringLiteral("bench card A");
    steps[0].measurements.back().limit = QStringLiteral("<= 300");
    steps[0].measurements.back().verdict = kv3::LimitVerdict::Pass;
    steps[1].measurements.front().limit = QStringLiteral("0102A0");
    steps[1].measurements.front().verdict = kv3::LimitVerdict::Pass;
    qint64 offset = 0;
    for (kv3::TestStep& step : steps) {
        step.start = start.addMSecs(offset);
        step.durationMs = 3000;
        offset += 3000;
    }
    run.steps = steps;
    if (outcome != kv3::Outcome::Pass)
        run.reason = QStringLiteral("card: ") + steps[2].reason;
    return run;
}

kv3::TestRun singleRun(const QString& serial, const QString& test, const QDateTime& start,
                       kv3::Outcome outcome)
{
    kv3::TestRun run = header(serial, QStringLiteral("li"), QStringLiteral("bench-2"), test, start);
    run.mode = kv3::RunMode::Demo;
    run.durationMs = 1500;
    run.outcome = outcome;
    kv3::TestStep step;
    step.name = test;
    step.start = start;
    step.durationMs = 1500;
    step.outcome = outcome;
    if (outcome != kv3::Outcome::Pass)
        step.reason = run.reason = QStringLiteral("no reply");
    run.steps = {step};
    return run;
}

kv3::TestRun failingLimit(kv3::TestRun run, const QString& step, const QString& key, const QString& limit,
                          const QString& reason)
{
    for (kv3::TestStep& s : run.steps) {
        if (s.name != step)
            continue;
        for (kv3::Measurement& m : s.measurements) {
            if (kv3::measurementKey(m) == key) {
                m.limit = limit;
                m.verdict = kv3::LimitVerdict::Fail;
            }
        }
        s.outcome = kv3::Outcome::Fail;
        s.reason = reason;
    }
    run.outcome = kv3::Outcome::Fail;
    run.reason = step + QStringLiteral(": ") + reason;
    return run;
}

kv3::TestRun rfidReplyAfter(const QString& serial, const QDateTime& start, double replyMs)
{
    kv3::TestRun run = autoRun(serial, start);
    kv3::Measurement& reply = run.steps[0].measurements.back();
    reply = kv3::replyTime(replyMs);
    reply.limit = QStringLiteral("<= 300");
    reply.verdict = kv3::LimitVerdict::Pass;
    if (replyMs <= 300)
        return run;
    return failingLimit(run, kv3::step::kRfid, QStringLiteral("reply_ms"), reply.limit,
                        QStringLiteral("RFID reply after %1 ms, limit 300 ms").arg(replyMs));
}

QList<kv3::TestRun> driftingReader(const QString& station)
{
    QList<kv3::TestRun> runs;
    const QDateTime first = at(QStringLiteral("2027-01-02T08:00:00"));
    double reply = 100;
    for (int i = 0; reply <= 300; ++i) {
        reply = i < 30 ? 100 + (i % 3 - 1) * 4 : reply + 8;
        kv3::TestRun run = rfidReplyAfter(QStringLiteral("U%1").arg(i), first.addSecs(60 * i), reply);
        run.station = station;
        runs.append(run);
    }
    return runs;
}

QList<kv3::TestRun> failingLastDay(const QString& station)
{
    QList<kv3::TestRun> runs;
    for (int day = 0; day < 6; ++day) {
        for (int i = 0; i < 20; ++i) {
            const bool fails = day < 5 ? i == 7 : i % 2 == 0;
            kv3::TestRun run =
                singleRun(QStringLiteral("D%1-%2").arg(day).arg(i), kv3::step::kRfid,
                          at(QStringLiteral("2027-01-0%1T09:00:00").arg(day + 1)).addSecs(60 * i),
                          fails ? kv3::Outcome::Fail : kv3::Outcome::Pass);
            run.station = station;
            run.mode = kv3::RunMode::Production;
            runs.append(run);
        }
    }
    return runs;
}

QList<kv3::TestRun> limitRuns()
{
    QList<kv3::TestRun> runs;
    runs += rfidReplyAfter(QStringLiteral("U1"), at(QStringLiteral("2026-12-14T09:00:00")), 100);
    runs += rfidReplyAfter(QStringLiteral("U2"), at(QStringLiteral("2026-12-14T09:10:00")), 742);
    kv3::TestRun wrongTrack = autoRun(QStringLiteral("U3"), at(QStringLiteral("2026-12-14T09:20:00")));
    wrongTrack.steps[2].measurements[1].value = QStringLiteral(";1234=567?");
    wrongTrack.steps[2].measurements += kv3::replyTime(80);
    runs +=
        failingLimit(wrongTrack, kv3::step::kCard, QStringLiteral("track2"), QStringLiteral(";1234=5678?"),
                     QStringLiteral("track 2: expected ';1234=5678?', read ';1234=567?'"));
    runs += autoRun(QStringLiteral("U4"), at(QStringLiteral("2026-12-14T09:30:00")), kv3::Outcome::Fail);
    kv3::TestRun unchecked =
        rfidReplyAfter(QStringLiteral("U5"), at(QStringLiteral("2026-12-15T09:00:00")), 200);
    unchecked.profile.clear();
    for (kv3::TestStep& step : unchecked.steps) {
        for (kv3::Measurement& m : step.measurements) {
            m.limit.clear();
            m.verdict = kv3::LimitVerdict::Unchecked;
        }
    }
    runs += unchecked;
    kv3::TestRun other = rfidReplyAfter(QStringLiteral("U6"), at(QStringLiteral("2026-12-15T09:10:00")), 400);
    other.profile = QStringLiteral("bench card B");
    runs += other;
    kv3::TestRun demo = rfidReplyAfter(QStringLiteral("U7"), at(QStringLiteral("2026-12-14T09:40:00")), 900);
    demo.mode = kv3::RunMode::Demo;
    runs += demo;
    return runs;
}

::testing::AssertionResult noFault(const kv3::StoreStatus& status)
{
    if (!status)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status->message.toStdString();
}

std::unique_ptr<kv3::RecordStore> open(const QString& path, kv3::RecordStore::Access access)
{
    auto store = kv3::RecordStore::open(path, access);
    EXPECT_TRUE(store.ok()) << store.error().message.toStdString();
    return store ? std::move(store.value()) : nullptr;
}

} // namespace samples

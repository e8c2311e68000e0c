#include "RecordSamples.h"

#include "recording/ResultRecords.h"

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

    QList<kv3::TestStep> steps{kv3::rfidStep(rfid), kv3::ibuttonStep(key), kv3::cardStep(card),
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

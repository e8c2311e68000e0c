// SPDX-License-Identifier: GPL-3.0-or-later
// The verdict beside the serial under a test profile: a reader test that answered but
// read outside a limit fails at the measurement that did, with the step's reasons.
#include "forms/Verdict.h"

#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "records/RecordSink.h"

#include <gtest/gtest.h>

using namespace kv3;

namespace {

const QString kReplyKey = QStringLiteral("reply_ms");

TEST(Verdict, AReadingOutsideItsLimitFailsAtThatMeasurement)
{
    RfidResult rfid;
    rfid.number = -1710082986;
    rfid.bytes = {0x9A, 0x12, 0x34, 0x56};
    rfid.replyMs = 742;
    CardResult card;
    card.tracks = {QStringLiteral("%B1^X?"), QStringLiteral(";12=25?"), QStringLiteral(";01?")};
    card.replyMs = 900;
    IbuttonResult key;
    key.key = QByteArray::fromHex("0123");
    key.replies = 1;
    key.replyMs = 10;

    CardResult unreadFirst = card;
    unreadFirst.tracks[0] = kFailResult;

    TestProfile none;
    TestProfile slow;
    slow.name = QStringLiteral("p");
    TestProfile other = slow;
    slow.set(step::kRfid, kReplyKey, QStringLiteral("300"));
    slow.set(step::kCard, kReplyKey, QStringLiteral("899"));
    other.set(step::kRfid, reading::kNumber, QStringLiteral("1"));
    other.set(step::kCard, reading::kTrack2, QStringLiteral(";12=26?"));
    other.set(step::kIbutton, reading::kKey, QStringLiteral("02"));
    other.set(step::kIbutton, kReplyKey, QStringLiteral("9"));

    struct Case
    {
        const char* name;
        Verdict verdict;
        Verdict expected;
    };
    for (const Case& c : {
             Case{"no profile", verdictOf(judgedStep(rfid, none)), Verdict::pass()},
             Case{"RFID late", verdictOf(judgedStep(rfid, slow)),
                  Verdict::failedAt(QStringLiteral("RFID应答时间"),
                                    QStringLiteral("RFID reply after 742 ms, limit 300 ms"))},
             Case{"RFID number", verdictOf(judgedStep(rfid, other)),
                  Verdict::failedAt(QStringLiteral("RFID卡号"),
                                    QStringLiteral("RFID card number: expected 1, read -1710082986"))},
             Case{"stripe late", verdictOf(judgedStep(card, slow)),
                  Verdict::failedAt(QStringLiteral("磁卡应答时间"),
                                    QStringLiteral("stripe reply after 900 ms, limit 899 ms"))},
             Case{"track 2", verdictOf(judgedStep(card, other)),
                  Verdict::failedAt(QStringLiteral("磁轨2"),
                                    QStringLiteral("track 2: expected ';12=26?', read ';12=25?'"))},
             // The key first, then its late reply: the first failing measurement names it.
             Case{"key", verdictOf(judgedStep(key, other)),
                  Verdict::failedAt(QStringLiteral("IButton钥匙"),
                                    QStringLiteral("iButton key: expected 02..., read 0123; "
                                                   "iButton reply after 10 ms, limit 9 ms"))},
             Case{"a track not read fails as before", verdictOf(judgedStep(CardResult{}, other)),
                  Verdict::failedAt(QStringLiteral("磁轨1"))},
             // The result's own failure is named before a limit's, without the limit's detail.
             Case{"a track not read before one outside its limit", verdictOf(judgedStep(unreadFirst, other)),
                  Verdict::failedAt(QStringLiteral("磁轨1"))},
         }) {
        EXPECT_EQ(c.verdict.failingStep.toStdString(), c.expected.failingStep.toStdString()) << c.name;
        EXPECT_EQ(c.verdict.detail.toStdString(), c.expected.detail.toStdString()) << c.name;
        EXPECT_EQ(c.verdict.passed, c.expected.passed) << c.name;
    }
}

// The automatic run's verdict reads the recorder's steps as they were judged: the first
// that did not pass names it, and a run that stopped short fails at the step it missed.
TEST(Verdict, TheAutomaticRunFailsAtItsFirstFailingRecordedStep)
{
    NoRecordSink sink;
    RfidResult rfid;
    rfid.number = 7;
    IbuttonResult key;
    key.replies = 1;
    key.replyMs = 12;
    TestProfile profile;
    profile.name = QStringLiteral("p");
    profile.set(step::kIbutton, kReplyKey, QStringLiteral("10"));
    RunIdentity who;
    who.profile = profile;

    RunRecorder run(sink, who, kAutoTest);
    AutoRunResult progress;
    progress.readers = {rfid.reading()};
    run.autoProgress(progress);
    EXPECT_EQ(verdictOf(run), Verdict::failedAt(QStringLiteral("Ibutton")));
    EXPECT_EQ(stepAfter(run), QStringLiteral("Ibutton"));
    progress.readers += key.reading();
    const QList<JudgedStep> recorded = run.autoProgress(progress);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].failedAt, QStringLiteral("reply_ms"));
    EXPECT_EQ(verdictOf(run).failingStep, QStringLiteral("IButton应答时间"));
    EXPECT_EQ(verdictOf(run).detail, QStringLiteral("iButton reply after 12 ms, limit 10 ms"));
}

} // namespace

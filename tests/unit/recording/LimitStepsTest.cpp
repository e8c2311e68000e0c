// SPDX-License-Identifier: GPL-3.0-or-later
// The readings of a reader test judged by a profile: each checked measurement keeps its
// limit and verdict, a step passes only when all of them passed, its reason names each
// one that failed, and a run keeps the profile's name. Reasons are stored in English
// and shown translated, also when read back from a stored list.
#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "recording/ResultRecords.h"
#include "recording/RunRecorder.h"
#include "records/RecordedText.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace kv3;

namespace {

const QString kReplyKey = QStringLiteral("reply_ms");

RfidResult cardRead(double replyMs)
{
    RfidResult r;
    r.label = QStringLiteral("9A,12,34,56,\r\n-1710082986");
    r.number = -1710082986;
    r.bytes = {0x9A, 0x12, 0x34, 0x56};
    r.requests = 1;
    r.replies = 1;
    r.replyMs = replyMs;
    return r;
}

const QString kTrack2 = QStringLiteral(";1234567890123456=25121010000000000000?");

CardResult swiped(const QString& track2)
{
    CardResult r;
    r.tracks = {QStringLiteral("%B1^X?"), track2, QStringLiteral(";0112?")};
    r.replies = 3;
    r.replyMs = 820.5;
    return r;
}

IbuttonResult key()
{
    IbuttonResult r;
    r.label = QStringLiteral("01 23 45 67 ");
    r.key = QByteArray::fromHex("01234567");
    r.replies = 1;
    r.replyMs = 300;
    return r;
}

// "name=value limit verdict" of each checked measurement.
QString checked(const TestStep& step)
{
    QStringList parts;
    for (const Measurement& m : step.measurements) {
        if (m.verdict != LimitVerdict::Unchecked)
            parts += QStringLiteral("%1=%2 [%3] %4").arg(m.name, m.value, m.limit, verdictName(m.verdict));
        else
            EXPECT_TRUE(m.limit.isEmpty()) << m.name.toStdString();
    }
    return parts.join(QStringLiteral("; "));
}

TEST(LimitSteps, EachCheckedReadingKeepsItsLimitAndVerdictAndAFailureIsNamed)
{
    TestProfile card;
    card.name = QStringLiteral("p");
    TestProfile number = card;
    card.set(step::kRfid, reading::kCard, QStringLiteral("9A123457"));
    card.set(step::kRfid, kReplyKey, QStringLiteral("300"));
    number.set(step::kRfid, reading::kNumber, QStringLiteral("-1710082986"));
    number.set(step::kRfid, kReplyKey, QStringLiteral("300"));
    TestProfile track;
    track.name = QStringLiteral("p");
    track.set(step::kCard, reading::kTrack2, kTrack2);
    track.set(step::kCard, reading::kTrack3, QStringLiteral(";01\\d+\\?"), true);
    track.set(step::kCard, kReplyKey, QStringLiteral("1000"));
    TestProfile keyProfile;
    keyProfile.name = QStringLiteral("p");
    keyProfile.set(step::kIbutton, reading::kKey, QStringLiteral("0124"));
    keyProfile.set(step::kIbutton, kReplyKey, QStringLiteral("299"));

    struct Case
    {
        const char* name;
        TestStep step;
        Outcome outcome;
        const char* reason;
        const char* checked;
    };
    for (const Case& c : {
             Case{"no profile: nothing checked", readerStep(cardRead(742), {}), Outcome::Pass, "", ""},
             Case{"card one bit off, reply late", readerStep(cardRead(742), card), Outcome::Fail,
                  "RFID card: expected 9A123457, read 9A123456; RFID reply after 742 ms, limit 300 ms",
                  "card=9A123456 [9A123457] fail; reply=742 [<= 300 ms] fail"},
             Case{"the label's number, in time", readerStep(cardRead(300), number), Outcome::Pass, "",
                  "number=-1710082986 [-1710082986] pass; reply=300 [<= 300 ms] pass"},
             Case{"track 2 a digit short", readerStep(swiped(kTrack2.chopped(2) + u'?'), track),
                  Outcome::Fail,
                  "track 2: expected ';1234567890123456=25121010000000000000?', read "
                  "';1234567890123456=2512101000000000000?'",
                  "track2=;1234567890123456=2512101000000000000? [;1234567890123456=25121010000000000000?] "
                  "fail; "
                  "track3=;0112? [matches ;01\\d+\\?] pass; reply=820.5 [<= 1000 ms] pass"},
             Case{"tracks as the profile says", readerStep(swiped(kTrack2), track), Outcome::Pass, "",
                  "track2=;1234567890123456=25121010000000000000? [;1234567890123456=25121010000000000000?] "
                  "pass; "
                  "track3=;0112? [matches ;01\\d+\\?] pass; reply=820.5 [<= 1000 ms] pass"},
             Case{"key a byte off, a millisecond late", readerStep(key(), keyProfile), Outcome::Fail,
                  "iButton key: expected 0124..., read 01234567; iButton reply after 300 ms, limit 299 ms",
                  "key=01234567 [begins with 0124] fail; reply=300 [<= 299 ms] fail"},
             // A track not read fails as before; the tracks that were read are still judged.
             Case{"track 1 not read, track 3 off",
                  readerStep(CardResult{{kNoResult, kTrack2, QStringLiteral(";0?")}, 2, 5}, track),
                  Outcome::Fail, "track 1 not read; track 3: read ';0?', which does not match ';01\\d+\\?'",
                  "track2=;1234567890123456=25121010000000000000? [;1234567890123456=25121010000000000000?] "
                  "pass; "
                  "track3=;0? [matches ;01\\d+\\?] fail; reply=5 [<= 1000 ms] pass"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step.outcome, c.outcome);
        EXPECT_EQ(c.step.reason.toStdString(), c.reason);
        EXPECT_EQ(checked(c.step).toStdString(), c.checked);
        const Measurement* failed = firstFailedLimit(c.step);
        EXPECT_EQ(failed != nullptr, QString::fromUtf8(c.checked).contains(QStringLiteral("fail")));
    }
}

struct Sink : RecordSink
{
    void beginRun(const TestRun& run) override { begun = run; }
    void addStep(const QUuid&, int, const TestStep& step) override { steps.append(step); }
    void finishRun(const QUuid&, Outcome o, const QString& r, qint64) override
    {
        outcome = o;
        reason = r;
    }
    TestRun begun;
    QList<TestStep> steps;
    Outcome outcome = Outcome::Error;
    QString reason;
};

TEST(LimitSteps, TheAutomaticTestFailsOnALimitAndTheRunKeepsTheProfile)
{
    AutoRunResult run;
    run.readers = {cardRead(250).reading(), key().reading(), swiped(kTrack2).reading()};
    run.drawerSent = true;
    ASSERT_TRUE(run.passed());

    TestProfile within;
    within.name = QStringLiteral("line-a");
    within.set(step::kRfid, kReplyKey, QStringLiteral("250"));
    TestProfile outside = within;
    outside.set(step::kRfid, kReplyKey, QStringLiteral("249"));
    for (const auto& [profile, outcome, reason] :
         {std::tuple{TestProfile{}, Outcome::Pass, ""}, std::tuple{within, Outcome::Pass, ""},
          std::tuple{outside, Outcome::Fail, "rfid: RFID reply after 250 ms, limit 249 ms"}}) {
        Sink sink;
        RunIdentity who;
        who.profile = profile;
        {
            RunRecorder recorder(sink, who, QStringLiteral("auto"));
            recorder.finish(run, 0);
        }
        EXPECT_EQ(sink.begun.profile, profile.name);
        EXPECT_EQ(sink.outcome, outcome);
        EXPECT_EQ(sink.reason.toStdString(), reason);
        ASSERT_EQ(sink.steps.size(), 4);
    }
}

TEST(RecordedText, StoredReasonsAreShownTranslated)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/kv3_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    const QString stored = QStringLiteral("track 2: expected ';1234567890123456=25121010000000000000?', read "
                                          "';1234567890123456=2512101000000000000?'"
                                          "; no card read; rfid: RFID reply after 742 ms, limit 300 ms");
    const QString shown = shownReason(stored);
    const QString expected =
        limitReasonOf(step::kCard, reading::kTrack2, kTrack2.chopped(2) + u'?', kTrack2).shown() +
        QStringLiteral("；") + reason::noCardRead().shown() + QStringLiteral("；RFID：") +
        limitReasonOf(step::kRfid, kReplyKey, QStringLiteral("742"), QStringLiteral("300")).shown();
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("磁轨2：应为"))) << shown.toStdString();
    // Each template's English gives back its values, quotes and separators among them.
    for (const RecordedText& text :
         {limitReasonOf(step::kRfid, reading::kCard, QStringLiteral("9A123456"), QStringLiteral("9A123457")),
          limitReasonOf(step::kRfid, reading::kNumber, QStringLiteral("-1"), QStringLiteral("1")),
          limitReasonOf(step::kCard, reading::kTrack1, QStringLiteral("%B1^A'B;C?"),
                        QStringLiteral("%B1^A'B; C?")),
          limitReasonOf(step::kCard, reading::kTrack3, QStringLiteral(";0?"), QStringLiteral(";\\d+\\?"),
                        true),
          limitReasonOf(step::kIbutton, reading::kKey, QStringLiteral("02"), QStringLiteral("01")),
          limitReasonOf(step::kCard, kReplyKey, QStringLiteral("1500.25"), QStringLiteral("1500")),
          limitReasonOf(step::kIbutton, kReplyKey, QStringLiteral("301"), QStringLiteral("300"))}) {
        QCoreApplication::installTranslator(&translator);
        const QString translated = shownReason(text.english());
        const QString wanted = text.shown();
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(translated.toStdString(), wanted.toStdString());
        EXPECT_NE(translated, text.english());
    }
}

} // namespace

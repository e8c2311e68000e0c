// SPDX-License-Identifier: GPL-3.0-or-later
// From the procedures' results to a record: the steps' outcomes follow the results'
// own pass rules, the measurements carry what was read, and the recorder hands each
// piece over as soon as it ends.
#include "recording/RunRecorder.h"

#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "recording/ResultRecords.h"

#include <gtest/gtest.h>

using namespace kv3;

namespace {

// What a sink was handed, in order.
struct RecordingSink : RecordSink
{
    void beginRun(const TestRun& run) override
    {
        calls += QStringLiteral("begin %1 %2").arg(run.test, run.serial);
        begun = run;
    }
    void addStep(const QUuid& run, int position, const TestStep& step) override
    {
        EXPECT_EQ(run, begun.id);
        calls += QStringLiteral("step %1 %2 %3").arg(position).arg(step.name, outcomeName(step.outcome));
        steps.append(step);
    }
    void finishRun(const QUuid& run, Outcome outcome, const QString& reason, qint64) override
    {
        EXPECT_EQ(run, begun.id);
        calls += QStringLiteral("finish %1 %2").arg(outcomeName(outcome), reason);
    }

    QStringList calls;
    TestRun begun;
    QList<TestStep> steps;
};

QString measurements(const TestStep& step)
{
    QStringList parts;
    for (const Measurement& m : step.measurements)
        parts += measurementKey(m) + u'=' + m.value;
    return parts.join(u' ');
}

RfidResult cardRead()
{
    RfidResult r;
    r.label = QStringLiteral("9A,12,34,56,\r\n-1710082986");
    r.number = -1710082986;
    r.bytes = {0x9A, 0x12, 0x34, 0x56};
    r.requests = 3;
    r.replies = 2;
    return r;
}

const RunIdentity kWho = [] {
    RunIdentity who;
    who.serial = QStringLiteral("SN1");
    who.operatorName = QStringLiteral("王工");
    who.station = QStringLiteral("bench");
    who.version = QStringLiteral("0.1");
    who.mode = RunMode::Demo;
    return who;
}();

} // namespace

TEST(ResultRecords, StepsCarryTheResultsOutcomeReasonAndReadings)
{
    RfidResult noCard;
    noCard.label = kFailResult;
    noCard.requests = 1;
    noCard.replies = 1;
    CardResult twoTracks;
    twoTracks.tracks = {QStringLiteral("%B1^X?"), kFailResult, QStringLiteral("")};
    twoTracks.replies = 1;
    IbuttonResult key;
    key.key = QByteArray::fromHex("01A0FF");
    key.replies = 2;

    struct Case
    {
        const char* name;
        TestStep step;
        Outcome outcome;
        QString reason;
        QString measurements;
    };
    const Case cases[] = {
        {"card read", readerStep(cardRead()), Outcome::Pass, "",
         "card=9A123456 number=-1710082986 requests=3 replies=2"},
        {"reader found no card", readerStep(noCard), Outcome::Fail, "the reader found no card",
         "requests=1 replies=1"},
        {"no reply", readerStep(RfidResult{}), Outcome::Fail, "no card read", "requests=0 replies=0"},
        // An empty track read is a track read.
        {"track 2 failed", readerStep(twoTracks), Outcome::Fail, "track 2 not read",
         "track1=%B1^X? track3= replies=1"},
        {"no tracks", readerStep(CardResult{}), Outcome::Fail, "track 1, 2, 3 not read", "replies=0"},
        {"key read", readerStep(key), Outcome::Pass, "", "key=01A0FF replies=2"},
        {"no key", readerStep(IbuttonResult{}), Outcome::Fail, "no reply", "replies=0"},
        {"drawer", drawerStep(1), Outcome::Pass, "", "drawer=1"},
        {"cut", cutStep(QStringLiteral("half")), Outcome::Pass, "", "cut=half"},
        {"picture", pictureStep(QStringLiteral("Image\\LOGO.BMP"), QStringLiteral("full")), Outcome::Pass, "",
         "picture=Image\\LOGO.BMP cut=full"},
        {"display", displayStep(QStringLiteral("欢迎光临")), Outcome::Pass, "", "text=欢迎光临"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step.outcome, c.outcome);
        EXPECT_EQ(c.step.reason, c.reason);
        EXPECT_EQ(measurements(c.step), c.measurements);
    }
    const Measurement reply = replyTime(12.5);
    EXPECT_EQ(measurementKey(reply), QStringLiteral("reply_ms"));
    EXPECT_EQ(reply.number, 12.5);
    EXPECT_TRUE(knownMeasurementKeys().contains(QStringLiteral("reply_ms")));
}

TEST(RunRecorder, AutomaticTestHandsOverEachStepAsItEnds)
{
    RecordingSink sink;
    RunRecorder recorder(sink, kWho, QStringLiteral("auto"));
    EXPECT_EQ(sink.calls, QStringList({"begin auto SN1"}));
    EXPECT_FALSE(sink.begun.finished());
    EXPECT_EQ(sink.begun.mode, RunMode::Demo);

    AutoRunResult result;
    result.readers = {cardRead().reading()};
    recorder.autoProgress(result);
    EXPECT_EQ(sink.calls.size(), 2) << "the rfid step is handed over before the next one starts";
    recorder.autoProgress(result); // told twice, recorded once
    result.readers += IbuttonResult{}.reading();
    recorder.autoProgress(result);
    CardResult card;
    card.tracks = {"1", "2", "3"};
    result.readers += card.reading();
    result.drawerSent = true;
    recorder.finish(result, 0);

    EXPECT_EQ(sink.calls,
              QStringList({"begin auto SN1", "step 0 rfid pass", "step 1 ibutton fail", "step 2 card pass",
                           "step 3 drawer pass", "finish fail ibutton: no reply"}));
    // Steps follow each other without gaps from the run's start.
    EXPECT_EQ(sink.steps.first().start, recorder.run().start);
    for (int i = 1; i < sink.steps.size(); ++i)
        EXPECT_EQ(sink.steps[i].start, sink.steps[i - 1].start.addMSecs(sink.steps[i - 1].durationMs));
}

TEST(RunRecorder, HowARunEnds)
{
    struct Case
    {
        const char* name;
        QString test;
        std::function<void(RunRecorder&)> run;
        QStringList calls; // after "begin"
    };
    const Case cases[] = {
        {"single test passes",
         "rfid",
         [](RunRecorder& r) { r.stepEnded(readerStep(cardRead())), r.finish(); },
         {"step 0 rfid pass", "finish pass "}},
        {"single test fails",
         "ibutton",
         [](RunRecorder& r) { r.stepEnded(readerStep(IbuttonResult{})), r.finish(); },
         {"step 0 ibutton fail", "finish fail no reply"}},
        {"stopped after the rfid step",
         "auto",
         [](RunRecorder& r) {
             AutoRunResult result;
             result.readers = {cardRead().reading()};
             result.stopped = true;
             r.finish(result, 0);
         },
         {"step 0 rfid pass", "finish aborted stopped by the operator"}},
        // The error is recorded on the step under way.
        {"terminal pulled out in the ibutton step",
         "auto",
         [](RunRecorder& r) {
             AutoRunResult result;
             result.readers = {cardRead().reading()};
             r.autoProgress(result);
             r.finish(Kv3Error(QStringLiteral("没有发现设备"), ErrorKind::NotReady));
         },
         {"step 0 rfid pass", "step 1 ibutton not-ready", "finish not-ready 没有发现设备"}},
        {"terminal there but refused to us",
         "card",
         [](RunRecorder& r) {
             r.finish(Kv3Error(QStringLiteral("无法打开终端设备 /dev/hidraw3：Permission denied"),
                               ErrorKind::NotReady));
         },
         {"step 0 card not-ready", "finish not-ready 无法打开终端设备 /dev/hidraw3：Permission denied"}},
        {"no printer",
         "drawer",
         [](RunRecorder& r) {
             r.finish(Kv3Error(QStringLiteral("没有发现 Norim Printer !"), ErrorKind::NotReady));
         },
         {"step 0 drawer not-ready", "finish not-ready 没有发现 Norim Printer !"}},
        {"no default printer for the picture",
         "picture",
         [](RunRecorder& r) {
             r.finish(Kv3Error(QStringLiteral("There is no default printer currently selected"),
                               ErrorKind::NotReady));
         },
         {"step 0 picture not-ready", "finish not-ready There is no default printer currently selected"}},
        {"any other error",
         "picture",
         [](RunRecorder& r) { r.finish(Kv3Error(QStringLiteral("Bitmap image is not valid"))); },
         {"step 0 picture error", "finish error Bitmap image is not valid"}},
        {"interrupted (an exception went past)", "card", [](RunRecorder&) {}, {"finish aborted interrupted"}},
        // Nothing was tested: no step passed, so the run did not.
        {"no step at all", "rfid", [](RunRecorder& r) { r.finish(); }, {"finish fail "}},
        {"finished once only",
         "rfid",
         [](RunRecorder& r) {
             r.finish(Outcome::Aborted, QStringLiteral("x"));
             r.finish();
         },
         {"finish aborted x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        {
            RunRecorder recorder(sink, kWho, c.test);
            c.run(recorder);
        }
        EXPECT_EQ(sink.calls.mid(1), c.calls);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The reader and display procedures against the simulated terminal, with no window:
// the prompt calls in their order, the requests, and the results as values.
#include "ProcedureFixture.h"
#include "SimulatedTerminalControl.h"
#include "base/Kv3Error.h"
#include "hid/HidController.h"
#include "procedures/CardProcedure.h"
#include "procedures/DisplayProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/ReaderTests.h"
#include "procedures/RfidProcedure.h"
#include "procedures/TimeScale.h"
#include "records/TestCatalog.h"
#include "sim/Kv3Descriptor.h"
#include "sim/SimulatedAnswer.h"

#include <functional>

using hid::Answer;
using hid::Request;
using namespace std::chrono_literals;

namespace {

const QString kAskRfid = QStringLiteral("ask RFID请刷卡... 1200");
const QString kWait = QStringLiteral("wait");

std::vector<QString> repeated(const std::vector<QString>& calls, int times)
{
    std::vector<QString> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), calls.begin(), calls.end());
    return all;
}

class ReaderProcedures : public ProcedureTest
{
protected:
    // Every device is back in the controller's hands.
    void expectCheckedIn()
    {
        EXPECT_EQ(terminal->controller().NumCheckedInDevices(), terminal->controller().deviceCount());
    }
};

// Every reader the build lists is a test of the catalog, and what it reads from the demo
// terminal's answer is what its catalog entry names: a reading no entry knows would go
// into the exports' other measurements, unnamed and unchecked.
TEST_F(ReaderProcedures, EachReaderTestReadsWhatItsCatalogEntryNames)
{
    auto simulated = std::make_unique<hid::SimulatedTerminal>();
    for (const auto& [request, answer] : hid::demoAnswers())
        simulated->setAnswer(request, answer);
    start(std::move(simulated));
    ASSERT_FALSE(kv3::readerTests().isEmpty());
    for (const kv3::ReaderTest& reader : kv3::readerTests()) {
        SCOPED_TRACE(reader.name->toStdString());
        const kv3::TestEntry* entry = kv3::findTest(*reader.name);
        ASSERT_TRUE(entry);
        EXPECT_EQ(kv3::findReaderTest(*reader.name), &reader);
        EXPECT_FALSE(reader.logTitle.isEmpty());
        EXPECT_FALSE(reader.help.isEmpty());
        const kv3::ReaderResult result = reader.run(*terminal, prompt);
        EXPECT_EQ(result.test, *reader.name);
        EXPECT_TRUE(result.passed) << "the demo terminal answers every reader";
        EXPECT_EQ(result.labels.size(), result.logNames.size());
        for (const kv3::Measurement& reading : result.readings) {
            const QString key = kv3::measurementKey(reading);
            EXPECT_TRUE(kv3::findStepReading(*reader.name, key)) << key.toStdString();
        }
    }
    expectCheckedIn();
}

TEST_F(ReaderProcedures, RfidCardReadEndsTheLoopAtTheDisplayThatGotIt)
{
    start();
    sim->setAnswer(Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}));
    // Only the first request is answered: a reply to the second would come in while the
    // session checks in, or not, as the machine's load decides.
    kv3test::whenReceived(*sim, 1, [this] { sim->setAnswer(Request::Rfid, Answer::silent()); });
    kv3::RfidProcedure test(*terminal, prompt);
    std::vector<QString> labels;
    test.onChange = [&](const kv3::RfidResult& r) { labels.push_back(r.label); };

    const kv3::RfidResult result = test.run();

    // The first display comes before any request; the reply to it closes the second.
    // The reply to the second request may come in while the session checks in, which
    // hands it over too: how soon depends on the machine.
    std::vector<QString> calls = prompt.calls;
    if (calls.size() == 8 && calls[6] == "tell OK" && calls[7] == "close 100")
        calls.resize(6);
    EXPECT_EQ(calls, (std::vector<QString>{kAskRfid, kWait, kAskRfid, kWait, "tell OK", "close 100"}));
    EXPECT_EQ(result.requests, 2);
    EXPECT_EQ(result.replies, static_cast<int>(prompt.calls.size() - 4) / 2);
    EXPECT_TRUE(result.passed());
    EXPECT_EQ(result.number, -1710082986);
    EXPECT_EQ(result.bytes, (std::array<uint8_t, 4>{0x9A, 0x12, 0x34, 0x56}));
    EXPECT_EQ(result.label, "9A,12,34,56,\r\n-1710082986");
    EXPECT_EQ(labels.front(), "XXXXXXXXXX");
    EXPECT_EQ(labels.back(), result.label);
    EXPECT_EQ(traces.size(), static_cast<size_t>(result.replies));
    expectCheckedIn();
}

TEST_F(ReaderProcedures, RfidWithoutACardTriesNineTimes)
{
    struct Case
    {
        const char* name;
        Answer answer;
        QString label;
        std::vector<QString> calls;
    };
    const std::vector<Case> cases = {
        {"silent", Answer::silent(), "XXXXXXXXXX", repeated({kAskRfid, kWait}, 9)},
        // Each failure reply ends its display at once; the label says so.
        {"no card", Answer::cardFailure(), "Fail",
         [] {
             std::vector<QString> calls{kAskRfid, kWait};
             const auto rest = repeated({kAskRfid, kWait, "close 1"}, 8);
             calls.insert(calls.end(), rest.begin(), rest.end());
             return calls;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.calls.clear();
        start();
        sim->setAnswer(Request::Rfid, c.answer);
        const kv3::RfidResult result = kv3::RfidProcedure(*terminal, prompt).run();
        EXPECT_EQ(result.requests, 9);
        // The last request may still be on its way to the terminal.
        EXPECT_TRUE(kv3test::waitForReceived(*sim, 9));
        EXPECT_EQ(sim->received().size(), 9u);
        EXPECT_EQ(result.label, c.label);
        EXPECT_FALSE(result.passed());
        EXPECT_FALSE(result.number);
        // The reply to the last request may come in while the session checks in, which
        // hands it over too: how soon depends on the machine.
        std::vector<QString> calls = prompt.calls;
        if (calls.size() == c.calls.size() + 1 && calls.back() == QStringLiteral("close 1"))
            calls.pop_back();
        EXPECT_EQ(calls, c.calls);
        expectCheckedIn();
    }
}

TEST_F(ReaderProcedures, CardReadsOneTrackPerPassAndPassesOnlyWithAllThree)
{
    struct Case
    {
        const char* name;
        bool answerTrack2;
        bool passed;
    };
    for (const Case& c : {Case{"all three", true, true}, Case{"track 2 silent", false, false}}) {
        SCOPED_TRACE(c.name);
        prompt.calls.clear();
        start();
        sim->setAnswer(Request::Track1, Answer::track("%B6222021234567890^ZHANG/SAN^2512?"));
        if (c.answerTrack2)
            sim->setAnswer(Request::Track2, Answer::track(";6222021234567890=2512?"));
        // The last track answers slowest: the run's reply time is that track's.
        sim->setAnswer(Request::Track3, Answer::track(";996222021234567890=1561560000?").after(3000ms));
        kv3::CardProcedure test(*terminal, prompt);

        const kv3::CardResult result = test.run();

        EXPECT_EQ(kv3test::receivedRequests(*sim),
                  (std::vector<Request>{Request::Track1, Request::Track2, Request::Track3}));
        EXPECT_EQ(result.tracks[0], "%B6222021234567890^ZHANG/SAN^2512?");
        EXPECT_EQ(result.tracks[1], c.answerTrack2 ? ";6222021234567890=2512?" : "XXXXXXXXXX");
        EXPECT_EQ(result.tracks[2], ";996222021234567890=1561560000?");
        EXPECT_EQ(result.passed(), c.passed);
        ASSERT_TRUE(result.replyMs.has_value());
        EXPECT_GE(*result.replyMs, 3000 * kScale);
        EXPECT_EQ(test.nCard, 2);
        const std::vector<QString> track2 =
            c.answerTrack2
                ? std::vector<QString>{"ask 请再次刷卡... 11000", kWait, "close 1000", "tell 磁轨2读取..."}
                : std::vector<QString>{"ask 请再次刷卡... 11000", kWait};
        std::vector<QString> calls{"ask 磁条卡请刷卡... 11000", kWait, "close 1000", "tell 磁轨1读取..."};
        calls.insert(calls.end(), track2.begin(), track2.end());
        calls.insert(calls.end(), {"ask 请再次刷卡... 11000", kWait, "close 1000", "tell 磁轨3读取..."});
        EXPECT_EQ(prompt.calls, calls);
        expectCheckedIn();
    }
}

// A track whose reply is shorter than a track can be (an input report count below 37)
// shows "Fail": that track was not read, and the card test does not pass.
TEST_F(ReaderProcedures, ATrackLabelledFailIsNotRead)
{
    hid::TerminalLayout shortInput;
    shortInput.inputs = {{3, 36}};
    auto simulated = std::make_unique<hid::SimulatedTerminal>();
    simulated->setLayout(shortInput);
    start(std::move(simulated));
    for (Request track : {Request::Track1, Request::Track2, Request::Track3})
        sim->setAnswer(track, Answer::track(";6222021234567890=2512?"));

    const kv3::CardResult result = kv3::CardProcedure(*terminal, prompt).run();

    EXPECT_EQ(result.tracks, (std::array<QString, 3>{"Fail", "Fail", "Fail"}));
    EXPECT_EQ(result.replies, 3);
    for (int track = 0; track < 3; ++track)
        EXPECT_FALSE(result.trackRead(track)) << track;
    EXPECT_FALSE(result.passed());
}

// A card read, then a failure reply in the same display: the label says "Fail", and the
// test no longer passes, although the loop ends (the prompt text stayed "OK").
TEST_F(ReaderProcedures, AFailureReplyAfterACardReadFailsTheRfidTest)
{
    start();
    sim->setAnswer(Request::Rfid, Answer::silent());
    kv3test::whenReceived(*sim, 1, [this] {
        sim->sendReport({hid::Answer::kInputReportId, 0x20, 0x00, 0x04, 0x9A, 0x12, 0x34, 0x56});
        sim->sendReport({hid::Answer::kInputReportId, 0x20, 0x00, 0x05});
    });

    const kv3::RfidResult result = kv3::RfidProcedure(*terminal, prompt).run();

    EXPECT_EQ(result.requests, 2);
    EXPECT_GE(result.replies, 2);
    EXPECT_EQ(result.label, "Fail");
    EXPECT_FALSE(result.number);
    EXPECT_FALSE(result.replyMs) << "the card's reply time outlived its read";
    EXPECT_FALSE(result.passed());
}

TEST_F(ReaderProcedures, IbuttonGivesTheKeyBytesOrNothing)
{
    start();
    sim->setAnswer(Request::Ibutton, Answer::data({0x01, 0xAB, 0x3C}));
    kv3::IbuttonResult result = kv3::IbuttonProcedure(*terminal, prompt).run();
    EXPECT_EQ(prompt.calls, (std::vector<QString>{"ask 读IButton信息 5000", kWait, "close 100"}));
    EXPECT_TRUE(result.passed());
    // The whole counted report: the key's bytes, then the zeros that pad it.
    ASSERT_EQ(result.key.size(), 64);
    EXPECT_EQ(result.key.left(4), QByteArray("\x01\xAB\x3C\x00", 4));
    EXPECT_TRUE(result.label.startsWith("01 AB 3C 00 "));

    prompt.calls.clear();
    sim->setAnswer(Request::Ibutton, Answer::silent());
    result = kv3::IbuttonProcedure(*terminal, prompt).run();
    EXPECT_EQ(prompt.calls, (std::vector<QString>{"ask 读IButton信息 5000", kWait}));
    EXPECT_FALSE(result.passed());
    EXPECT_EQ(result.label, "XXXXXXXXXX");
    EXPECT_TRUE(result.key.isEmpty());
    expectCheckedIn();
}

// The answer time a reader test records (reply_ms): from its request's write to the
// reading of the reply it credits; none without a reply.
TEST_F(ReaderProcedures, TheCreditedReplysAnswerTimeCountsFromItsRequest)
{
    start();
    Answer slow = Answer::data({0x01, 0xAB, 0x3C});
    slow.delay = std::chrono::milliseconds(800); // under the simulator's time scale
    sim->setAnswer(Request::Ibutton, slow);
    const kv3::IbuttonResult key = kv3::IbuttonProcedure(*terminal, prompt).run();
    ASSERT_TRUE(key.replyMs.has_value());
    EXPECT_GE(*key.replyMs, 800 * kScale);
    EXPECT_LT(*key.replyMs, 800 * kScale + 2000);

    sim->setAnswer(Request::Ibutton, Answer::silent());
    EXPECT_FALSE(kv3::IbuttonProcedure(*terminal, prompt).run().replyMs.has_value());
    expectCheckedIn();
}

// A reader that answers each request 300 ms after it, in the proportions of real
// time: the leftover answer to one test's last request reaches the next test.
class LateReader : public ReaderProcedures
{
protected:
    void SetUp() override
    {
        ReaderProcedures::SetUp();
        kv3::setTimeScale(0.1); // the first RFID display: 120 ms
        start();
        sim->setTimeScale(0.2); // the reader's 300 ms: 60 ms
    }
};

TEST_F(LateReader, ACardReadInTheRunBeforeIsNoCardReadInThisOne)
{
    sim->setAnswer(Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(300ms));
    // The card is taken away once run 1's last request is in: that request still gets
    // the card, 300 ms later, when run 2 is already under way.
    kv3test::whenReceived(*sim, 2,
                          [this] { sim->setAnswer(Request::Rfid, Answer::cardFailure().after(300ms)); });
    ASSERT_TRUE(kv3::RfidProcedure(*terminal, prompt).run().passed());
    const size_t tracedBefore = traces.size();

    const kv3::RfidResult second = kv3::RfidProcedure(*terminal, prompt).run();

    EXPECT_FALSE(second.passed());
    EXPECT_EQ(second.label, "Fail");
    EXPECT_EQ(second.requests, 9);
    // The leftover card was traced in run 2's first display, and only traced.
    EXPECT_EQ(traces.size() - tracedBefore, static_cast<size_t>(second.replies) + 1);
    EXPECT_TRUE(traces[tracedBefore].contains("20 00 04 9A 12 34 56 ")) << traces[tracedBefore].toStdString();
}

TEST_F(LateReader, TheRfidReadersLeftoverIsNoIbuttonKey)
{
    sim->setAnswer(Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(300ms));
    sim->setAnswer(Request::Ibutton, Answer::silent());
    ASSERT_TRUE(kv3::RfidProcedure(*terminal, prompt).run().passed());
    const size_t tracedBefore = traces.size();

    const kv3::IbuttonResult key = kv3::IbuttonProcedure(*terminal, prompt).run();

    EXPECT_FALSE(key.passed());
    EXPECT_EQ(key.label, "XXXXXXXXXX");
    EXPECT_TRUE(key.key.isEmpty());
    ASSERT_EQ(traces.size() - tracedBefore, 1u) << "the RFID reader's answer reached the iButton step";
    EXPECT_TRUE(traces[tracedBefore].contains("20 00 04 9A 12 34 56 "));
}

TEST_F(ReaderProcedures, AnotherReadersAnswerIsNoResultOfThisOne)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> reply; // data after the report ID
        bool keyRead;               // the iButton test takes it as its key
        QString rfidLabel;          // what the RFID test makes of it
    };
    const std::vector<Case> cases = {
        {"RFID card frame", {0x20, 0x00, 0x04, 0x9A, 0x12, 0x34, 0x56}, false, "9A,12,34,56,\r\n-1710082986"},
        {"track 1", {0x20, '%', 'B', '1', '2', '?'}, false, "XXXXXXXXXX"},
        {"track 2", {0x20, ';', '1', '2', '=', '?'}, false, "XXXXXXXXXX"},
        {"a key", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, true, "Fail"},
        {"a key starting like a frame", {0x20, 0x00, 0x08, 0x01, 0x23}, true, "Fail"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> report = c.reply;
        report.insert(report.begin(), hid::Answer::kInputReportId);
        // Sent while each test waits for the answer to its own request.
        sim->clearReceived();
        kv3test::whenReceived(*sim, 1, [&] { sim->sendReport(report); });
        const kv3::IbuttonResult key = kv3::IbuttonProcedure(*terminal, prompt).run();
        EXPECT_EQ(key.passed(), c.keyRead);

        sim->clearReceived();
        kv3test::whenReceived(*sim, 1, [&] { sim->sendReport(report); });
        EXPECT_EQ(kv3::RfidProcedure(*terminal, prompt).run().label, c.rfidLabel);
    }
}

TEST_F(ReaderProcedures, DisplaySendsOneFrameAndWaitsForNothing)
{
    start();
    kv3::DisplayProcedure(*terminal).run(QStringLiteral("  欢迎光临 "));
    ASSERT_TRUE(kv3test::waitForReceived(*sim, 1));
    EXPECT_EQ(kv3test::receivedRequests(*sim), std::vector<Request>{Request::Display});
    EXPECT_TRUE(prompt.calls.empty());
    expectCheckedIn();
}

TEST_F(ReaderProcedures, AnAbsentTerminalEndsEveryTestBeforeAnythingChanges)
{
    start(std::make_unique<hid::SimulatedTerminal>(/*pluggedIn=*/false));
    int changes = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> tests = {
        {"rfid",
         [&] {
             kv3::RfidProcedure t(*terminal, prompt);
             t.onChange = [&](const auto&) { ++changes; };
             t.run();
         }},
        {"card",
         [&] {
             kv3::CardProcedure t(*terminal, prompt);
             t.onChange = [&](const auto&) { ++changes; };
             t.run();
         }},
        {"ibutton",
         [&] {
             kv3::IbuttonProcedure t(*terminal, prompt);
             t.onChange = [&](const auto&) { ++changes; };
             t.run();
         }},
        {"display", [&] { kv3::DisplayProcedure(*terminal).run("x"); }},
    };
    for (const auto& [name, run] : tests) {
        SCOPED_TRACE(name);
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const kv3::Kv3Error& error) {
            EXPECT_EQ(error.message(), "没有发现设备");
        }
    }
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(prompt.calls.empty());
}

} // namespace

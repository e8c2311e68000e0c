// The reader and display procedures against the simulated terminal, with no window:
// the prompt calls in their order, the requests, and the results as values.
#include "ProcedureFixture.h"
#include "SimulatedTerminalControl.h"
#include "base/Kv3Error.h"
#include "hid/HidController.h"
#include "procedures/CardTest.h"
#include "procedures/DisplayTest.h"
#include "procedures/IbuttonTest.h"
#include "procedures/RfidTest.h"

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

TEST_F(ReaderProcedures, RfidCardReadEndsTheLoopAtTheDisplayThatGotIt)
{
    start();
    sim->setAnswer(Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}));
    // Only the first request is answered: a reply to the second would come in while the
    // session checks in, or not, as the machine's load decides.
    kv3test::whenReceived(*sim, 1, [this] { sim->setAnswer(Request::Rfid, Answer::silent()); });
    kv3::RfidTest test(*terminal, prompt);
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
        const kv3::RfidResult result = kv3::RfidTest(*terminal, prompt).run();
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
        sim->setAnswer(Request::Track3, Answer::track(";996222021234567890=1561560000?"));
        kv3::CardTest test(*terminal, prompt);

        const kv3::CardResult result = test.run();

        EXPECT_EQ(kv3test::receivedRequests(*sim),
                  (std::vector<Request>{Request::Track1, Request::Track2, Request::Track3}));
        EXPECT_EQ(result.tracks[0], "%B6222021234567890^ZHANG/SAN^2512?");
        EXPECT_EQ(result.tracks[1], c.answerTrack2 ? ";6222021234567890=2512?" : "XXXXXXXXXX");
        EXPECT_EQ(result.tracks[2], ";996222021234567890=1561560000?");
        EXPECT_EQ(result.passed(), c.passed);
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

TEST_F(ReaderProcedures, IbuttonGivesTheKeyBytesOrNothing)
{
    start();
    sim->setAnswer(Request::Ibutton, Answer::data({0x01, 0xAB, 0x3C}));
    kv3::IbuttonResult result = kv3::IbuttonTest(*terminal, prompt).run();
    EXPECT_EQ(prompt.calls, (std::vector<QString>{"ask 读IButton信息 5000", kWait, "close 100"}));
    EXPECT_TRUE(result.passed());
    // The whole counted report: the key's bytes, then the zeros that pad it.
    ASSERT_EQ(result.key.size(), 64);
    EXPECT_EQ(result.key.left(4), QByteArray("\x01\xAB\x3C\x00", 4));
    EXPECT_TRUE(result.label.startsWith("01 AB 3C 00 "));

    prompt.calls.clear();
    sim->setAnswer(Request::Ibutton, Answer::silent());
    result = kv3::IbuttonTest(*terminal, prompt).run();
    EXPECT_EQ(prompt.calls, (std::vector<QString>{"ask 读IButton信息 5000", kWait}));
    EXPECT_FALSE(result.passed());
    EXPECT_EQ(result.label, "XXXXXXXXXX");
    EXPECT_TRUE(result.key.isEmpty());
    expectCheckedIn();
}

TEST_F(ReaderProcedures, DisplaySendsOneFrameAndWaitsForNothing)
{
    start();
    kv3::DisplayTest(*terminal).run(QStringLiteral("  欢迎光临 "));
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
             kv3::RfidTest t(*terminal, prompt);
             t.onChange = [&](const auto&) { ++changes; };
             t.run();
         }},
        {"card",
         [&] {
             kv3::CardTest t(*terminal, prompt);
             t.onChange = [&](const auto&) { ++changes; };
             t.run();
         }},
        {"ibutton",
         [&] {
             kv3::IbuttonTest t(*terminal, prompt);
             t.onChange = [&](const auto&) { ++changes; };
             t.run();
         }},
        {"display", [&] { kv3::DisplayTest(*terminal).run("x"); }},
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

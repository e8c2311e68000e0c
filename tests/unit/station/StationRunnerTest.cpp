// SPDX-License-Identifier: GPL-3.0-or-later
// The station runner inside the process: an interruption in the middle of a wait
// leaves the terminal checked in, with nothing written after it.
#include "station/StationRunner.h"

#include "SimulatedTerminalControl.h"
#include "link/Terminal.h"
#include "procedures/LoopPrompt.h"
#include "procedures/TimeScale.h"
#include "sim/SimulatedTerminal.h"
#include "sim/TerminalRack.h"

#include <array>
#include <gtest/gtest.h>

namespace {

TEST(StationRunner, InterruptingAWaitChecksTheTerminalInAndEndsTheRun)
{
    kv3::setTimeScale(0.05);
    for (const char* test : {"rfid", "card", "ibutton", "auto"}) {
        SCOPED_TRACE(test);
        auto owned = std::make_unique<hid::SimulatedTerminal>();
        hid::SimulatedTerminal& sim = *owned;
        kv3::Terminal terminal(std::move(owned));
        terminal.controller().refresh();
        kv3::LoopPrompt prompt;
        const auto parsed = station::parseOptions({"kv3-test", test});
        ASSERT_TRUE(std::holds_alternative<station::Options>(parsed));
        const station::Options options = std::get<station::Options>(parsed);
        kv3::NoRecordSink noRecords;
        station::StationRunner runner(options, terminal, prompt, noRecords, {});
        // Interrupted in the first wait after the first request (the RFID test's second).
        kv3test::whenReceived(sim, 1, [&] { QTimer::singleShot(20, [&] { prompt.interrupt(); }); });

        EXPECT_THROW(runner.runOnce(), kv3::Interrupted);
        EXPECT_EQ(terminal.controller().NumCheckedInDevices(), terminal.controller().deviceCount());
        EXPECT_EQ(sim.received().size(), 1u);
    }
    kv3::setTimeScale(1.0);
}

// Keeps the steps of every run.
class StepSink : public kv3::RecordSink
{
public:
    void beginRun(const kv3::TestRun&) override {}
    void addStep(const QUuid&, int, const kv3::TestStep& step) override { steps.push_back(step); }
    void finishRun(const QUuid&, kv3::Outcome, const QString&, qint64) override {}
    std::vector<kv3::TestStep> steps;
};

// A signal in the card step's second wait: the steps before it are what they were, the
// card step is not recorded at all (not failed), and the run is aborted.
TEST(StationRunner, ASignalInAStepLeavesThatStepUnrecordedAndTheRunAborted)
{
    class OutcomeSink : public StepSink
    {
    public:
        void finishRun(const QUuid&, kv3::Outcome outcome, const QString&, qint64) override
        {
            outcomes.push_back(outcome);
        }
        std::vector<kv3::Outcome> outcomes;
    };
    kv3::setTimeScale(0.05);
    auto owned = std::make_unique<hid::SimulatedTerminal>();
    hid::SimulatedTerminal& sim = *owned;
    sim.setAnswer(hid::Request::Rfid, hid::Answer::cardRead({0x9A, 0x12, 0x34, 0x56}));
    sim.setAnswer(hid::Request::Ibutton, hid::Answer::data({0x01, 0x02}));
    sim.setAnswer(hid::Request::Track1, hid::Answer::track("%B1^A^2?"));
    kv3::Terminal terminal(std::move(owned));
    terminal.controller().refresh();
    kv3::LoopPrompt prompt;
    const auto parsed = station::parseOptions({"kv3-test", "auto"});
    ASSERT_TRUE(std::holds_alternative<station::Options>(parsed));
    OutcomeSink records;
    station::StationRunner runner(std::get<station::Options>(parsed), terminal, prompt, records, {});
    // The card's second request (RFID 1, iButton 2, tracks 3 and 4).
    kv3test::whenReceived(sim, 4, [&] { QTimer::singleShot(20, [&] { prompt.interrupt(); }); });

    EXPECT_THROW(runner.runOnce(), kv3::Interrupted);
    std::vector<std::string> steps;
    for (const kv3::TestStep& step : records.steps)
        steps.push_back((step.name + u' ' + kv3::outcomeName(step.outcome)).toStdString());
    EXPECT_EQ(steps, (std::vector<std::string>{"rfid pass", "ibutton pass"}));
    EXPECT_EQ(records.outcomes, std::vector<kv3::Outcome>{kv3::Outcome::Aborted});
    kv3::setTimeScale(1.0);
}

QString measured(const kv3::TestStep& step, const QString& name)
{
    for (const kv3::Measurement& m : step.measurements)
        if (m.name == name)
            return m.value;
    return QStringLiteral("(none)");
}

// Two fixtures on one PC and a third terminal that tells neither its port nor its
// serial, each with its own card: a runner tests the chosen one only, names it, and its
// record keeps the terminal's port path and serial number, or its node where it has
// neither; with nothing chosen it takes the first, as with one terminal.
TEST(StationRunner, TestsTheChosenTerminalNamesItAndKeepsItInTheRecord)
{
    struct Case
    {
        const char* choice;
        size_t tested;
        const char* place;
        const char* port;
        const char* serial;
        const char* node;
    };
    for (const Case& c : {Case{"1-2.2", 1, "1-2.2 SN B", "1-2.2", "B", "(none)"},
                          Case{"A", 0, "1-2.1 SN A", "1-2.1", "A", "(none)"},
                          Case{"", 0, "1-2.1 SN A", "1-2.1", "A", "(none)"},
                          Case{"3|sim:kv3:1", 2, "3|sim:kv3:1", "", "", "3|sim:kv3:1"}}) {
        SCOPED_TRACE(c.choice);
        auto rack = std::make_unique<hid::TerminalRack>();
        const std::vector<hid::SimulatedTerminal*> units{&rack->add("1-2.1", u"A"), &rack->add("1-2.2", u"B"),
                                                         &rack->add("", u"")};
        const std::vector<std::array<uint8_t, 4>> cards{
            {0x11, 0x11, 0x11, 0x11}, {0x22, 0x22, 0x22, 0x22}, {0x33, 0x33, 0x33, 0x33}};
        for (size_t i = 0; i < units.size(); ++i)
            units[i]->setAnswer(hid::Request::Rfid, hid::Answer::cardRead(cards[i]));
        kv3::Terminal terminal(std::move(rack));
        terminal.controller().refresh();
        terminal.setChoice(QString::fromLatin1(c.choice));
        kv3::LoopPrompt prompt;
        const auto parsed = station::parseOptions({"kv3-test", "rfid"});
        ASSERT_TRUE(std::holds_alternative<station::Options>(parsed));
        const station::Options options = std::get<station::Options>(parsed);
        StepSink sink;
        station::StationRunner runner(options, terminal, prompt, sink, {});

        const station::RunRecord record = runner.runOnce();
        EXPECT_TRUE(record.passed) << record.reason.toStdString();
        EXPECT_EQ(record.result.value(QStringLiteral("card")).toString(),
                  QString::number(c.tested + 1).repeated(8));
        EXPECT_EQ(record.terminal.toStdString(), c.place);
        for (size_t i = 0; i < units.size(); ++i)
            EXPECT_EQ(units[i]->receivedCount() > 0, i == c.tested) << i; // the others never written to
        ASSERT_EQ(sink.steps.size(), 1u);
        EXPECT_EQ(measured(sink.steps[0], QStringLiteral("terminal_port")).toStdString(), c.port);
        EXPECT_EQ(measured(sink.steps[0], QStringLiteral("terminal_serial")).toStdString(), c.serial);
        EXPECT_EQ(measured(sink.steps[0], QStringLiteral("terminal_node")).toStdString(), c.node);
    }
}

} // namespace

namespace {

// The simulated terminal answering later than the profile's reply-time limit: the run
// fails with the reply time named; within it, the run passes.
TEST(StationRunner, AReplyLaterThanTheProfilesLimitFailsTheRun)
{
    kv3::setTimeScale(0.25); // prompts of 300 ms; the terminal's delay stays as set
    for (const auto& [limit, passed] : {std::pair{qint64(100), false}, std::pair{qint64(2000), true}}) {
        SCOPED_TRACE(limit);
        auto owned = std::make_unique<hid::SimulatedTerminal>();
        owned->setAnswer(
            hid::Request::Rfid,
            hid::Answer::cardRead({0x9A, 0x12, 0x34, 0x56}).after(std::chrono::milliseconds(150)));
        kv3::Terminal terminal(std::move(owned));
        terminal.controller().refresh();
        kv3::LoopPrompt prompt;
        const auto parsed = station::parseOptions({"kv3-test", "rfid"});
        ASSERT_TRUE(std::holds_alternative<station::Options>(parsed));
        const station::Options options = std::get<station::Options>(parsed);
        kv3::RunIdentity who;
        who.profile.name = QStringLiteral("slow reader");
        who.profile.set(kv3::step::kRfid, QStringLiteral("reply_ms"), QString::number(limit));
        StepSink sink;
        station::StationRunner runner(options, terminal, prompt, sink, who);

        const station::RunRecord record = runner.runOnce();
        EXPECT_EQ(record.passed, passed) << record.reason.toStdString();
        EXPECT_EQ(record.profile, QStringLiteral("slow reader"));
        ASSERT_EQ(sink.steps.size(), 1u);
        const double replyMs = measured(sink.steps[0], QStringLiteral("reply")).toDouble();
        EXPECT_GE(replyMs, 150);
        if (!passed) {
            EXPECT_EQ(record.reason, QStringLiteral("RFID reply after %1 ms, limit 100 ms")
                                         .arg(measured(sink.steps[0], QStringLiteral("reply"))));
        }
    }
    kv3::setTimeScale(1.0);
}

} // namespace

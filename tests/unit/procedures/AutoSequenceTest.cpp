// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic sequence with stub steps and a host that records what it is told:
// the log lines in order, the stop checks, the drawer and the save, and errors.
#include "procedures/AutoSequence.h"

#include "base/Kv3Error.h"
#include "procedures/CardProcedure.h"
#include "procedures/IbuttonProcedure.h"
#include "procedures/RfidProcedure.h"
#include "records/TestCatalog.h"

#include <gtest/gtest.h>

namespace {

struct RecordingHost : kv3::AutoSequence::Host
{
    void appendLogLines(const QStringList& added) override
    {
        lines.insert(lines.end(), added.begin(), added.end());
    }
    void stepDone(const kv3::AutoRunResult&) override { events.push_back("step"); }
    bool stopRequested() override
    {
        events.push_back("check");
        return ++checks == stopAtCheck;
    }
    void requirePrinter() override { events.push_back("printer"); }
    bool finish() override
    {
        events.push_back("finish");
        return true;
    }

    int stopAtCheck = 0; // 1 to 3 presses Stop before that check; 0 never
    int checks = 0;
    std::vector<QString> lines;
    std::vector<std::string> events;
};

struct Sequence
{
    kv3::AutoSequence::Steps steps()
    {
        kv3::RfidResult rfid;
        rfid.label = "9A,12,34,56,\r\n-1710082986";
        rfid.number = -1710082986;
        kv3::IbuttonResult key;
        key.label = "01 02 ";
        key.replies = 1;
        kv3::CardResult card;
        card.tracks = {"t1", "t2", track3Read ? "t3" : kv3::kNoResult};
        return {{{kv3::step::kRfid, [=, this] { return ran.push_back("rfid"), rfid.reading(); }},
                 {kv3::step::kIbutton,
                  [=, this] {
                      ran.push_back("ibutton");
                      if (ibuttonFails)
                          throw kv3::Kv3Error("没有发现设备");
                      return key.reading();
                  }},
                 {kv3::step::kCard, [=, this] { return ran.push_back("card"), card.reading(); }}},
                [this] { ran.push_back("drawer"); }};
    }
    bool ibuttonFails = false;
    bool track3Read = true;
    std::vector<std::string> ran;
};

// The lines without the date-time text of the header lines.
std::vector<QString> withoutDates(std::vector<QString> lines)
{
    for (QString& line : lines) {
        if (line.endsWith(">> "))
            line = " <date-time>: " + line.section(": ", 1);
    }
    return lines;
}

const std::vector<QString> kFullRun = {
    " <date-time>: RFID读取>> ",
    " RFID卡号: 9A,12,34,56,",
    "-1710082986 ",
    " <date-time>: IButton读取>> ",
    " IButton: 01 02  ",
    " <date-time>: 磁卡读取>> ",
    " 磁轨1: t1 ",
    " 磁轨2: t2 ",
    " 磁轨3: t3 ",
};

TEST(AutoSequence, AFullRunLogsEveryStepThenOpensTheDrawerAndSaves)
{
    RecordingHost host;
    Sequence sequence;
    const kv3::AutoRunResult run = kv3::AutoSequence(sequence.steps(), host).run();
    EXPECT_EQ(withoutDates(host.lines), kFullRun);
    EXPECT_EQ(sequence.ran, (std::vector<std::string>{"rfid", "ibutton", "card", "drawer"}));
    EXPECT_EQ(host.events, (std::vector<std::string>{"step", "check", "step", "check", "step", "check",
                                                     "step", "printer", "finish"}));
    EXPECT_TRUE(run.drawerSent);
    EXPECT_TRUE(run.saved);
    EXPECT_FALSE(run.stopped);
    EXPECT_TRUE(run.passed());

    // One step short of its result fails the whole run.
    Sequence unread;
    unread.track3Read = false;
    const kv3::AutoRunResult failed = kv3::AutoSequence(unread.steps(), host).run();
    EXPECT_TRUE(failed.drawerSent);
    ASSERT_EQ(failed.readers.size(), 3);
    EXPECT_TRUE(failed.readers[0].passed);
    EXPECT_TRUE(failed.readers[1].passed);
    EXPECT_FALSE(failed.readers[2].passed);
    EXPECT_FALSE(failed.passed());
}

TEST(AutoSequence, StopEndsTheRunAtTheNextCheckWithTheStepFinished)
{
    const std::vector<std::vector<std::string>> ranUpTo = {
        {"rfid"}, {"rfid", "ibutton"}, {"rfid", "ibutton", "card"}};
    const size_t linesUpTo[] = {3, 5, 9};
    for (int check = 1; check <= 3; ++check) {
        SCOPED_TRACE(check);
        RecordingHost host;
        host.stopAtCheck = check;
        Sequence sequence;
        const kv3::AutoRunResult run = kv3::AutoSequence(sequence.steps(), host).run();
        EXPECT_EQ(sequence.ran, ranUpTo[check - 1]);
        EXPECT_EQ(withoutDates(host.lines),
                  std::vector<QString>(kFullRun.begin(), kFullRun.begin() + linesUpTo[check - 1]));
        EXPECT_TRUE(run.stopped);
        EXPECT_FALSE(run.drawerSent);
        EXPECT_FALSE(run.saved);
        EXPECT_FALSE(run.passed()) << "every step that ran passed, but the run was stopped";
    }
}

TEST(AutoSequence, AnErrorEndsTheRunAndKeepsTheLinesBeforeIt)
{
    RecordingHost host;
    Sequence sequence;
    sequence.ibuttonFails = true;
    kv3::AutoSequence auto_(sequence.steps(), host);
    EXPECT_THROW(auto_.run(), kv3::Kv3Error);
    EXPECT_EQ(withoutDates(host.lines), std::vector<QString>(kFullRun.begin(), kFullRun.begin() + 4));
    EXPECT_EQ(sequence.ran, (std::vector<std::string>{"rfid", "ibutton"}));
}

} // namespace

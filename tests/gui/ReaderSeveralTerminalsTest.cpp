// SPDX-License-Identifier: GPL-3.0-or-later
// Two terminals on one PC in the window: the chosen one alone is tested, and the tab
// row names the terminal in use wherever another could have been taken.
#include "ReaderFixture.h"
#include "forms/SerialBar.h"
#include "sim/TerminalRack.h"

#include <QLabel>
#include <QPushButton>

namespace {

class ReaderSeveralTerminalsTest : public GuiTest
{
};

TEST_F(ReaderSeveralTerminalsTest, TheTabRowNamesTheTerminalInUse)
{
    struct Case
    {
        const char* name;
        int terminals;
        const char* choice;
        int tested; // which of the terminals got the frame
        const char* shown;
    };
    for (const Case& c : {Case{"two, the second chosen", 2, "B", 1, "终端 1-2.2 SN B"},
                          Case{"two, none chosen: the first", 2, "", 0, "终端 1-2.1 SN A"},
                          Case{"one, none chosen: nothing to tell apart", 1, "", 0, ""}}) {
        SCOPED_TRACE(c.name);
        auto rack = std::make_unique<hid::TerminalRack>();
        std::vector<hid::SimulatedTerminal*> terminals{&rack->add("1-2.1", u"A")};
        if (c.terminals > 1)
            terminals.push_back(&rack->add("1-2.2", u"B"));
        const std::unique_ptr<TKV3> kv3 = mainWindowOn(std::move(rack), kv3::kDesignDpi);
        ASSERT_TRUE(
            kv3test::waitUntil([&] { return kv3->terminal().controller().deviceCount() == c.terminals; }));
        kv3->terminal().setChoice(QString::fromUtf8(c.choice));
        errorBoxes.clear();

        controlsOf(*kv3).btnShowGuest->click();
        controlsOf(*kv3).cbbGuestType->setCurrentIndex(0);
        controlsOf(*kv3).btnGuest->click();

        EXPECT_TRUE(errorBoxes.empty());
        ASSERT_TRUE(kv3test::waitForReceived(*terminals[size_t(c.tested)], 1));
        for (int i = 0; i < c.terminals; ++i)
            EXPECT_EQ(terminals[size_t(i)]->receivedCount(), i == c.tested ? 1u : 0u) << i;
        const QLabel* shown = kv3->serialBar().lblTerminal;
        EXPECT_EQ(shown->isVisibleTo(kv3.get()), *c.shown != '\0');
        if (*c.shown) {
            EXPECT_EQ(shown->text().toStdString(), c.shown);
        }
    }
}

// Two units with one serial number: the window's choice by that serial is refused in
// the error box, with both places, and neither terminal is written to.
TEST_F(ReaderSeveralTerminalsTest, AChoiceThatNamesTwoTerminalsIsRefused)
{
    auto rack = std::make_unique<hid::TerminalRack>();
    std::vector<hid::SimulatedTerminal*> terminals{&rack->add("1-2.1", u"0001"),
                                                   &rack->add("1-2.2", u"0001")};
    const std::unique_ptr<TKV3> kv3 = mainWindowOn(std::move(rack), kv3::kDesignDpi);
    ASSERT_TRUE(kv3test::waitUntil([&] { return kv3->terminal().controller().deviceCount() == 2; }));
    kv3->terminal().setChoice(QStringLiteral("0001"));
    errorBoxes.clear();

    controlsOf(*kv3).btnShowGuest->click();
    controlsOf(*kv3).cbbGuestType->setCurrentIndex(0);
    controlsOf(*kv3).btnGuest->click();

    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0].text.toStdString(), "所选终端“0001”对应 2 个终端：1-2.1 (1|sim:kv3:1), 1-2.2 "
                                                "(2|sim:kv3:1)；请按端口或设备节点选择其中一个.");
    for (const hid::SimulatedTerminal* terminal : terminals)
        EXPECT_EQ(terminal->receivedCount(), 0u);
}

} // namespace

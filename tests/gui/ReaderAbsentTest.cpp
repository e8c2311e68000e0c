// SPDX-License-Identifier: GPL-3.0-or-later
// Every terminal test with the terminal absent, or present but not to be opened: the
// error box, and nothing else.
#include "ReaderFixture.h"
#include "forms/ErrorBox.h"
#include "procedures/TimeScale.h"
#include "tests/fakes/FakeHidrawTree.h"
#include "tests/fakes/Kv3TestDescriptor.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cerrno>
#include <cstring>

namespace {

class ReaderAbsentTest : public ReaderTest
{
};

TEST_F(ReaderAbsentTest, EachTestShowsTheErrorAndChangesNothing)
{
    struct Case
    {
        const char* name;
        QPushButton* Controls::*button;
    };
    const Case cases[] = {
        {"RFID", &Controls::btnRFIDRead},
        {"card", &Controls::btnCardRead},
        {"iButton", &Controls::btnIbuttonRead},
        {"display", &Controls::btnGuest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto simulated = std::make_unique<hid::SimulatedTerminal>(false);
        // Another device with the terminal's vendor: looked at, rejected, handed back.
        hid::DeviceIdentity other;
        other.vendorId = hid::kKv3VendorId;
        other.productId = 0x1234;
        other.productName = u"Other";
        other.productNameReadable = true;
        simulated->addDevice(other);
        start(0.1, std::move(simulated));
        ASSERT_TRUE(kv3test::waitUntil([this] { return kv3->terminal().controller().deviceCount() == 1; }));
        const std::vector<QLabel*> labels = {ui().lblRFID, ui().lblCard1, ui().lblCard2, ui().lblCard3,
                                             ui().lblIbuttonID};
        for (QLabel* label : labels)
            label->setText("earlier");
        ui().cbbGuestType->setCurrentIndex(0);
        errorBoxes.clear();

        (ui().*c.button)->click();

        ASSERT_EQ(errorBoxes.size(), 1u);
        EXPECT_EQ(errorBoxes[0].caption, kv3::applicationTitle());
        EXPECT_EQ(errorBoxes[0].text, "没有发现设备.");
        EXPECT_TRUE(messageBoxes.empty());
        EXPECT_TRUE(prompts->displays.empty());
        for (QLabel* label : labels)
            EXPECT_EQ(label->text(), "earlier");
        EXPECT_EQ(ui().mmGuest->toPlainText(), "欢迎光临");
        EXPECT_TRUE(logEntries().empty());
        EXPECT_EQ(kv3->terminal().controller().NumCheckedInDevices(), 1);
        EXPECT_TRUE(terminal->received().empty());
    }
}

// The terminal's node is there but refuses to open, as without the udev rule: each
// test says so at once, naming the node and the rule, instead of waiting out its
// prompts as if no card came. The real hidraw backend on a fake tree.
class ReaderNodeRefusedTest : public ReaderTest
{
protected:
    FakeHidrawTree tree; // outlives the window, whose backend opens through it
};

TEST_F(ReaderNodeRefusedTest, EachTestShowsTheNodeAndHowToGrantAccess)
{
    tree.add({.number = 0, .vendorId = 0x046D, .productId = 0xC31C, .usbProduct = "USB Keyboard\n"});
    tree.add({.number = 3, .descriptor = kv3LikeDescriptor()});
    tree.denyOpen(3);
    kv3::setTimeScale(0.02); // short waits, should a prompt show after all
    kv3 = mainWindowOn(tree.makeBackend(), kv3::kDesignDpi);
    prompt = &kv3->prompt(); // the one the pages wait in
    clock.start();
    prompts = std::make_unique<PromptRecorder>(prompt, clock);
    ASSERT_TRUE(kv3test::waitUntil([this] { return kv3->terminal().controller().deviceCount() == 2; }));
    const QString expected =
        QStringLiteral("无法打开终端设备 %1：%2。\n"
                       "请安装 udev 规则 70-kv3-terminal.rules 授予访问权限：\n"
                       "sudo cp packaging/70-kv3-terminal.rules /etc/udev/rules.d/\n"
                       "sudo udevadm control --reload\n"
                       "sudo udevadm trigger --subsystem-match=hidraw\n"
                       "（详见 packaging/README.md）.")
            .arg(QString::fromStdString(tree.nodePath(3)), QString::fromLocal8Bit(std::strerror(EACCES)));

    const std::vector<std::pair<const char*, QPushButton* Controls::*>> buttons = {
        {"RFID", &Controls::btnRFIDRead},
        {"card", &Controls::btnCardRead},
        {"iButton", &Controls::btnIbuttonRead},
        {"display", &Controls::btnGuest},
    };
    const std::vector<QLabel*> labels = {ui().lblRFID, ui().lblCard1, ui().lblCard2, ui().lblCard3,
                                         ui().lblIbuttonID};
    ui().cbbGuestType->setCurrentIndex(0);
    for (const auto& [name, button] : buttons) {
        SCOPED_TRACE(name);
        for (QLabel* label : labels)
            label->setText("earlier");
        errorBoxes.clear();

        (ui().*button)->click();

        ASSERT_EQ(errorBoxes.size(), 1u);
        EXPECT_EQ(errorBoxes[0].text.toStdString(), expected.toStdString());
        EXPECT_TRUE(prompts->displays.empty());
        for (QLabel* label : labels)
            EXPECT_EQ(label->text(), "earlier");
        EXPECT_EQ(ui().mmGuest->toPlainText(), "欢迎光临");
        EXPECT_EQ(kv3->terminal().controller().NumCheckedInDevices(), 2);
    }
}

} // namespace

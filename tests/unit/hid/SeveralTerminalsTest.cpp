// SPDX-License-Identifier: GPL-3.0-or-later
// Several terminals on one PC through the real hidraw backend: choosing one by port
// path, serial number or node, and the lock that keeps a terminal to the one process
// that checked it out (the kernel's own flock and lock table, on the tree's nodes).
#include "base/Kv3Error.h"
#include "hid/HidController.h"
#include "link/TerminalLink.h"
#include "tests/fakes/FakeHidrawTree.h"

#include <QCoreApplication>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

// Two fixtures on one hub, each with its serial number, and a uhid unit whose only
// name is its uniq.
void addFixtures(FakeHidrawTree& tree)
{
    tree.add({.number = 0, .usbPort = "1-2.1", .usbSerial = "A\n"});
    tree.add({.number = 1, .usbPort = "1-2.2", .usbSerial = "B\n"});
    tree.add({.number = 2,
              .usbManufacturer = std::nullopt,
              .usbProduct = std::nullopt,
              .hidName = "RAZAZURORAV-2",
              .usbParent = false,
              .hidUniq = "C",
              .hidPhys = "bench-3"});
}

// The choice and the terminal it gives (nullopt: "没有发现设备").
struct Choice
{
    const char* choice;
    std::optional<unsigned> found;
};

TEST(SeveralTerminals, AChoiceTakesOnlyItsTerminal)
{
    FakeHidrawTree tree;
    addFixtures(tree);
    hid::HidController controller(tree.makeBackend());
    controller.refresh();
    const std::string node2 = tree.nodePath(2);
    for (const Choice& c : {Choice{"", 0}, Choice{"1-2.2", 1}, Choice{"B", 1}, Choice{"C", 2},
                            Choice{"bench-3", 2}, Choice{node2.c_str(), 2}, Choice{"hidraw1", 1},
                            Choice{"1-2", std::nullopt}, Choice{"b", std::nullopt}}) {
        SCOPED_TRACE(c.choice);
        try {
            hid::HidDevice* device =
                kv3::HID_SetUpDevice(controller, kv3::kTerminalVendorId, kv3::kTerminalProductId,
                                     kv3::kTerminalProductName, QString::fromUtf8(c.choice));
            ASSERT_TRUE(c.found);
            EXPECT_EQ(device->identity().key, tree.nodePath(*c.found));
            controller.CheckIn(device);
        } catch (const kv3::Kv3Error& error) {
            EXPECT_FALSE(c.found);
            EXPECT_EQ(error.message().toStdString(), "没有发现设备");
        }
        EXPECT_EQ(controller.NumCheckedInDevices(), 3);
    }
}

// Where a choice names no terminal, the lookup says what it names: a link to a node is
// followed (a udev rule's /dev/kv3-fixture-1), a device that is no terminal is
// described with the fields it differs in, a file that is no HID node is told as such.
TEST(SeveralTerminals, AChoiceThatNamesNoTerminalSaysWhatItNames)
{
    FakeHidrawTree tree;
    addFixtures(tree);
    tree.add({.number = 3, .vendorId = 0x046D, .productId = 0xC077, .usbProduct = "USB Optical Mouse\n"});
    tree.add({.number = 4, .usbProduct = "RAZAZURORAV_2\n"});
    const QString dev = QString::fromStdString(tree.devRoot());
    ASSERT_TRUE(
        QFile::link(QString::fromStdString(tree.nodePath(1)), dev + QStringLiteral("/kv3-fixture-1")));
    ASSERT_TRUE(QFile::link(dev + QStringLiteral("/kv3-fixture-1"), dev + QStringLiteral("/bench-b")));
    ASSERT_TRUE(QFile::link(QString::fromStdString(tree.nodePath(3)), dev + QStringLiteral("/kv3-mouse")));
    ASSERT_TRUE(QFile::link(dev + QStringLiteral("/gone"), dev + QStringLiteral("/kv3-dangling")));
    QFile tty(dev + QStringLiteral("/ttyS0"));
    ASSERT_TRUE(tty.open(QIODevice::WriteOnly));
    tty.close();
    hid::HidController controller(tree.makeBackend());
    controller.refresh();

    const QString mouse =
        QString::fromStdString(tree.nodePath(3)) +
        QStringLiteral(" is not the terminal: 046D:C077 \"USB Optical Mouse\" differs from "
                       "0483:5840 \"RAZAZURORAV-2\" in its vendor ID, product ID, product string");
    struct Case
    {
        QString choice;
        std::optional<unsigned> found;
        QString error;
    };
    for (const Case& c :
         {Case{dev + QStringLiteral("/kv3-fixture-1"), 1, {}}, Case{dev + QStringLiteral("/bench-b"), 1, {}},
          Case{QStringLiteral("hidraw3"), {}, mouse}, Case{dev + QStringLiteral("/kv3-mouse"), {}, mouse},
          Case{QStringLiteral("1-3"), {}, mouse},
          Case{QString::fromStdString(tree.nodePath(4)),
               {},
               QString::fromStdString(tree.nodePath(4)) +
                   QStringLiteral(" is not the terminal: 0483:5840 \"RAZAZURORAV_2\" differs from 0483:5840 "
                                  "\"RAZAZURORAV-2\" in its product string")},
          Case{dev + QStringLiteral("/ttyS0"),
               {},
               dev + QStringLiteral(
                         "/ttyS0 is not a HID device: no hidraw device of this system has it as its node")},
          Case{dev + QStringLiteral("/kv3-dangling"), {}, QStringLiteral("没有发现设备")},
          Case{QStringLiteral("ttyS0"), {}, QStringLiteral("没有发现设备")},
          Case{QStringLiteral("hidraw9"), {}, QStringLiteral("没有发现设备")}}) {
        SCOPED_TRACE(c.choice.toStdString());
        try {
            hid::HidDevice* device =
                kv3::HID_SetUpDevice(controller, kv3::kTerminalVendorId, kv3::kTerminalProductId,
                                     kv3::kTerminalProductName, c.choice);
            ASSERT_TRUE(c.found);
            EXPECT_EQ(device->identity().key, tree.nodePath(*c.found));
            controller.CheckIn(device);
        } catch (const kv3::Kv3Error& error) {
            EXPECT_FALSE(c.found);
            EXPECT_EQ(error.message().toStdString(), c.error.toStdString());
            EXPECT_EQ(error.kind(), kv3::ErrorKind::NotReady);
        }
        EXPECT_EQ(controller.NumCheckedInDevices(), 5);
    }
}

// The sysfs attributes a choice is made by, as the lookup sees them.
TEST(SeveralTerminals, PortPathAndSerialComeFromTheUsbDeviceOrTheHidDevice)
{
    FakeHidrawTree tree;
    addFixtures(tree);
    tree.add({.number = 3, .usbPort = "3-1", .hidUniq = "U3"}); // no serial attribute: HID_UNIQ
    const auto devices = tree.makeBackend()->enumerate();
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].portPath, "1-2.1");
    EXPECT_EQ(devices[0].serialNumber, u"A");
    EXPECT_EQ(devices[2].portPath, "bench-3");
    EXPECT_EQ(devices[2].serialNumber, u"C");
    EXPECT_EQ(devices[3].portPath, "3-1");
    EXPECT_EQ(devices[3].serialNumber, u"U3");
}

// Two stations on one PC, here two controllers in one process: the lock is per opening,
// as between processes. The nodes are the tree's regular files, opened for real.
class TerminalLock : public ::testing::Test
{
protected:
    TerminalLock()
    {
        addFixtures(tree);
        const auto realOpen = [](const char* path, int flags) { return ::open(path, flags); };
        first = std::make_unique<hid::HidController>(
            std::make_unique<hid::HidrawBackend>(tree.sysRoot(), tree.devRoot(), realOpen));
        second = std::make_unique<hid::HidController>(
            std::make_unique<hid::HidrawBackend>(tree.sysRoot(), tree.devRoot(), realOpen));
        first->refresh();
        second->refresh();
    }

    hid::HidDevice* lookUp(hid::HidController& controller, const QString& choice)
    {
        return kv3::HID_SetUpDevice(controller, kv3::kTerminalVendorId, kv3::kTerminalProductId,
                                    kv3::kTerminalProductName, choice);
    }

    FakeHidrawTree tree;
    std::unique_ptr<hid::HidController> first;
    std::unique_ptr<hid::HidController> second;
};

TEST_F(TerminalLock, ATerminalHeldElsewhereIsPassedOverOrRefusedNamingTheHolder)
{
    hid::HidDevice* held = lookUp(*first, {});
    ASSERT_EQ(held->identity().key, tree.nodePath(0));

    // Nothing chosen: the next free terminal.
    hid::HidDevice* next = lookUp(*second, {});
    EXPECT_EQ(next->identity().key, tree.nodePath(1));
    second->CheckIn(next);

    // Chosen: refused, with this process named from the kernel's lock table.
    QString program;
    QFile comm(QStringLiteral("/proc/self/comm"));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    program = QString::fromUtf8(comm.readAll()).trimmed();
    const QString holder = QStringLiteral("%1 (process %2)").arg(program).arg(::getpid());
    try {
        lookUp(*second, QStringLiteral("A"));
        ADD_FAILURE() << "a held terminal was taken";
    } catch (const kv3::Kv3Error& error) {
        EXPECT_EQ(error.message(), QStringLiteral("终端设备 %1 正被另一个程序使用：%2")
                                       .arg(QString::fromStdString(tree.nodePath(0)), holder));
    }
    EXPECT_EQ(second->NumCheckedInDevices(), 3);
    EXPECT_EQ(second->backend().holderOf(held->identity()), holder.toStdString());

    // Checked in: free for the other station at once.
    first->CheckIn(held);
    EXPECT_EQ(second->backend().holderOf(second->deviceAt(0)->identity()), "");
    hid::HidDevice* taken = lookUp(*second, QStringLiteral("1-2.1"));
    EXPECT_EQ(taken->identity().key, tree.nodePath(0));
    second->CheckIn(taken);
}

// Two units with the USB gadget's default serial number on one PC: a choice by that
// serial is refused naming both places, before either is opened, and never stands in
// the free one for the held one; a choice by port takes each.
TEST_F(TerminalLock, AChoiceThatNamesTwoTerminalsIsRefusedWithTheirPlaces)
{
    tree.add({.number = 5, .usbPort = "2-1", .usbSerial = "0001\n"});
    tree.add({.number = 6, .usbPort = "2-2", .usbSerial = "0001\n"});
    first->refresh();
    second->refresh();
    const QString refusal =
        QStringLiteral(
            "The terminal chosen, \"0001\", names 2 terminals: 2-1 (%1), 2-2 (%2); choose one by its "
            "port or its node")
            .arg(QString::fromStdString(tree.nodePath(5)), QString::fromStdString(tree.nodePath(6)));
    const auto refused = [&](hid::HidController& controller) {
        try {
            hid::HidDevice* device = lookUp(controller, QStringLiteral("0001"));
            ADD_FAILURE() << "took " << device->identity().key;
            controller.CheckIn(device);
        } catch (const kv3::Kv3Error& error) {
            EXPECT_EQ(error.message(), refusal);
            EXPECT_EQ(error.kind(), kv3::ErrorKind::NotReady);
        }
        EXPECT_EQ(controller.NumCheckedInDevices(), controller.deviceCount());
    };
    refused(*first);

    // One of them held by the first station: the second is refused all the same.
    hid::HidDevice* held = lookUp(*first, QStringLiteral("2-1"));
    EXPECT_EQ(held->identity().key, tree.nodePath(5));
    refused(*second);
    hid::HidDevice* other = lookUp(*second, QStringLiteral("2-2"));
    EXPECT_EQ(other->identity().key, tree.nodePath(6));
    second->CheckIn(other);
    first->CheckIn(held);
}

} // namespace

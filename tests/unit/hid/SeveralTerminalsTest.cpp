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

} // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal lookup through the real hidraw backend over a fake sysfs and /dev
// tree: which nodes it opens, and what it tells when the terminal's node does not open.
#include "base/Kv3Error.h"
#include "hid/HidController.h"
#include "link/TerminalLink.h"
#include "tests/fakes/FakeHidrawTree.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Node
{
    unsigned number;
    uint16_t vendorId;
    uint16_t productId;
    std::string product;
    int openError = 0; // errno of its open, 0: it opens
};

Node keyboard(unsigned n, int openError = 0)
{
    return {n, 0x046D, 0xC31C, "USB Keyboard", openError};
}
Node securityKey(unsigned n)
{
    return {n, 0x1050, 0x0407, "Security Key"};
}
Node terminal(unsigned n, int openError = 0, std::string product = "RAZAZURORAV-2")
{
    return {n, 0x0483, 0x5840, std::move(product), openError};
}

struct Case
{
    const char* name;
    std::vector<Node> nodes;
    std::vector<unsigned> opened;  // the nodes opened, in order
    std::optional<unsigned> found; // the node returned
    int error = 0;                 // when nothing is found: the refused open told, 0 for "not found"
    std::optional<unsigned> refused = std::nullopt;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class HidrawLookup : public ::testing::TestWithParam<Case>
{
protected:
    FakeHidrawTree tree;
};

TEST_P(HidrawLookup, OpensOnlyTheTerminalsNodesAndTellsARefusal)
{
    const Case& c = GetParam();
    for (const Node& n : c.nodes) {
        tree.add(
            {.number = n.number, .vendorId = n.vendorId, .productId = n.productId, .usbProduct = n.product});
        if (n.openError)
            tree.failOpen(n.number, n.openError);
    }
    std::vector<unsigned> opened;
    auto open = tree.openFunction();
    hid::HidController controller(std::make_unique<hid::HidrawBackend>(
        tree.sysRoot(), tree.devRoot(), [&](const char* path, int flags) {
            for (const Node& n : c.nodes) {
                if (tree.nodePath(n.number) == path)
                    opened.push_back(n.number);
            }
            return open(path, flags);
        }));
    QCoreApplication::processEvents(); // the list is filled at the first turn of the loop
    ASSERT_EQ(controller.deviceCount(), static_cast<int>(c.nodes.size()));

    hid::HidDevice* found = nullptr;
    QString error;
    std::optional<kv3::ErrorKind> kind;
    try {
        found = kv3::HID_SetUpDevice(controller, kv3::kTerminalVendorId, kv3::kTerminalProductId,
                                     kv3::kTerminalProductName);
    } catch (const kv3::Kv3Error& e) {
        error = e.message();
        kind = e.kind();
    }

    EXPECT_EQ(opened, c.opened);
    if (c.found) {
        ASSERT_NE(found, nullptr) << error.toStdString();
        EXPECT_EQ(found->identity().key, tree.nodePath(*c.found));
        EXPECT_EQ(controller.NumCheckedInDevices(), controller.deviceCount() - 1);
        controller.CheckIn(found);
        return;
    }
    EXPECT_EQ(controller.NumCheckedInDevices(), controller.deviceCount()); // nothing left checked out
    // Missing or there but refused, the station is not ready: no run is a test of the unit.
    EXPECT_EQ(kind, kv3::ErrorKind::NotReady);
    if (!c.error) {
        EXPECT_EQ(error.toStdString(), "没有发现设备");
        return;
    }
    // The node, the system's reason, and for a refused access the rule that grants it.
    const QString node = QString::fromStdString(tree.nodePath(*c.refused));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("无法打开终端设备 %1：%2").arg(node, QString::fromLocal8Bit(std::strerror(c.error)))))
        << error.toStdString();
    const bool accessRefused = c.error == EACCES || c.error == EPERM;
    EXPECT_EQ(error.contains(QStringLiteral("sudo cp packaging/70-kv3-terminal.rules /etc/udev/rules.d/")),
              accessRefused)
        << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HidrawLookup,
    ::testing::Values(
        Case{"terminal behind a keyboard and a security key",
             {keyboard(0), securityKey(1), terminal(2)},
             {2},
             2},
        Case{"terminal refused, no udev rule", {keyboard(0), terminal(1, EACCES)}, {1}, {}, EACCES, 1},
        Case{"terminal refused by policy", {terminal(0, EPERM)}, {0}, {}, EPERM, 0},
        Case{"terminal gone between listing and opening", {terminal(0, ENODEV)}, {0}, {}},
        Case{"a refused terminal, then one that opens", {terminal(0, EACCES), terminal(1)}, {0, 1}, 1},
        Case{"the first refusal is told", {terminal(0, EACCES), terminal(1, EIO)}, {0, 1}, {}, EACCES, 0},
        // Same IDs, another product: not the terminal, whatever its node does.
        Case{"another product of the same IDs, refused", {terminal(0, EACCES, "OTHER")}, {0}, {}},
        Case{"only a keyboard that would refuse", {keyboard(0, EACCES)}, {}, {}}));

} // namespace

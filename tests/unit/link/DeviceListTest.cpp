// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/DeviceList.h"

#include "hid/HidController.h"
#include "tests/fakes/FakeHidrawTree.h"

#include <gtest/gtest.h>

namespace {

// Output reports 1 (8 bytes) and 2 (40 bytes), input report 3 (63 bytes).
const std::vector<uint8_t> kTerminalDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, //
                                                  0x85, 0x01, 0x09, 0x01, 0x75, 0x08, 0x95, 0x08,
                                                  0x15, 0x00, 0x26, 0xFF, 0x00, 0x91, 0x02,       //
                                                  0x85, 0x02, 0x09, 0x01, 0x95, 0x28, 0x91, 0x02, //
                                                  0x85, 0x03, 0x09, 0x01, 0x95, 0x3F, 0x81, 0x02, //
                                                  0xC0};
// Three buttons and X/Y: input only.
const std::vector<uint8_t> kMouseDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25,
    0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x75, 0x05, 0x95, 0x01, 0x81, 0x01, 0x05, 0x01,
    0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0};

TEST(DeviceList, ShowsEachDeviceAsTheLookupSeesIt)
{
    FakeHidrawTree tree;
    tree.add({.number = 0,
              .vendorId = 0x046D,
              .productId = 0xC077,
              .usbProduct = "USB Optical Mouse\n",
              .descriptor = kMouseDescriptor});
    // Blanks, case and a trailing tab are forgiven by the lookup, and shown as they are.
    tree.add({.number = 1, .usbProduct = " razazurorav - 2\t\n", .descriptor = kTerminalDescriptor});
    tree.add({.number = 2, .usbProduct = "RAZAZURORAV_2\n", .descriptor = kTerminalDescriptor});
    tree.add({.number = 3, .productId = 0x5841, .usbProduct = std::nullopt, .hidName = std::nullopt});
    hid::HidController controller(tree.makeBackend());
    controller.refresh();

    const std::string expected = "[0] " + tree.nodePath(0) +
                                 "\n"
                                 "  id: 046D:C077\n"
                                 "  product: \"USB Optical Mouse\"\n"
                                 "  port: 1-0\n"
                                 "  serial: (none)\n"
                                 "  terminal: no, differs in vendor id, product id, product string\n"
                                 "  report bytes: input 4, output 0, feature 0\n"
                                 "  output items: none\n"
                                 "[1] " +
                                 tree.nodePath(1) +
                                 "\n"
                                 "  id: 0483:5840\n"
                                 "  product: \" razazurorav - 2\\t\"\n"
                                 "  port: 1-1\n"
                                 "  serial: (none)\n"
                                 "  terminal: yes\n"
                                 "  in use: no\n"
                                 "  report bytes: input 64, output 41, feature 0\n"
                                 "  output items: (id 1, count 8) (id 2, count 40)\n"
                                 "[2] " +
                                 tree.nodePath(2) +
                                 "\n"
                                 "  id: 0483:5840\n"
                                 "  product: \"RAZAZURORAV_2\"\n"
                                 "  port: 1-2\n"
                                 "  serial: (none)\n"
                                 "  terminal: no, differs in product string\n"
                                 "  report bytes: input 64, output 41, feature 0\n"
                                 "  output items: (id 1, count 8) (id 2, count 40)\n"
                                 "[3] " +
                                 tree.nodePath(3) +
                                 "\n"
                                 "  id: 0483:5841\n"
                                 "  product: (unreadable)\n"
                                 "  port: 1-3\n"
                                 "  serial: (none)\n"
                                 "  terminal: no, differs in product id, product string\n"
                                 "  report bytes: input 0, output 0, feature 0\n"
                                 "  output items: none\n";
    EXPECT_EQ(kv3::deviceListText(controller), expected);
}

// Two fixtures on one hub and a uhid unit: each terminal by its port and serial, and
// whether another process has it checked out.
TEST(DeviceList, ShowsWhereEachTerminalIsAndWhoHasIt)
{
    FakeHidrawTree tree;
    tree.add({.number = 0, .descriptor = kTerminalDescriptor, .usbPort = "1-2.1", .usbSerial = "KV3-0001\n"});
    tree.add({.number = 1, .descriptor = kTerminalDescriptor, .usbPort = "1-2.2", .usbSerial = "KV3-0002\n"});
    tree.add({.number = 2,
              .usbManufacturer = std::nullopt,
              .usbProduct = std::nullopt,
              .hidName = "RAZAZURORAV-2",
              .descriptor = kTerminalDescriptor,
              .usbParent = false,
              .hidUniq = "B7",
              .hidPhys = ""});
    tree.holdNode(1, 4242, "kv3-test-run");
    tree.holdNode(2, 4343, std::nullopt);
    hid::HidController controller(tree.makeBackend());
    controller.refresh();

    const std::string text = kv3::deviceListText(controller);
    for (const std::string& expected :
         {"[0] " + tree.nodePath(0) +
              "\n  id: 0483:5840\n  product: \"RAZAZURORAV-2\"\n  port: 1-2.1\n"
              "  serial: \"KV3-0001\"\n  terminal: yes\n  in use: no\n",
          "[1] " + tree.nodePath(1) +
              "\n  id: 0483:5840\n  product: \"RAZAZURORAV-2\"\n  port: 1-2.2\n"
              "  serial: \"KV3-0002\"\n  terminal: yes\n"
              "  in use: by kv3-test-run (process 4242)\n",
          "[2] " + tree.nodePath(2) +
              "\n  id: 0483:5840\n  product: \"RAZAZURORAV-2\"\n  port: (none)\n"
              "  serial: \"B7\"\n  terminal: yes\n  in use: by process 4343\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
}

TEST(DeviceList, SaysSoWhenThereIsNoDevice)
{
    FakeHidrawTree tree;
    hid::HidController controller(tree.makeBackend());
    controller.refresh();
    EXPECT_EQ(kv3::deviceListText(controller), "no HID devices\n");
}

// Two terminals with one serial number: each block says so and how to choose instead;
// a serial shared with a device that is no terminal is nothing a choice would trip on.
TEST(DeviceList, MarksASerialNumberTwoTerminalsShare)
{
    FakeHidrawTree tree;
    tree.add({.number = 0, .usbSerial = "0001\n"});
    tree.add({.number = 1,
              .vendorId = 0x046D,
              .productId = 0xC077,
              .usbProduct = "USB Optical Mouse\n",
              .usbSerial = "0001\n"});
    tree.add({.number = 2, .usbSerial = "0001\n"});
    tree.add({.number = 3, .usbSerial = "0002\n"});
    hid::HidController controller(tree.makeBackend());
    controller.refresh();

    const std::string text = kv3::deviceListText(controller);
    EXPECT_NE(text.find("  port: 1-0\n  serial: \"0001\" (not unique: also [2]; choose by port or node)\n"
                        "  terminal: yes\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  port: 1-1\n  serial: \"0001\"\n  terminal: no"), std::string::npos) << text;
    EXPECT_NE(text.find("  port: 1-2\n  serial: \"0001\" (not unique: also [0]; choose by port or node)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  port: 1-3\n  serial: \"0002\"\n  terminal: yes\n"), std::string::npos) << text;
}

} // namespace

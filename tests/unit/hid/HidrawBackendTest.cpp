// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/HidController.h"
#include "hid/HidrawChannel.h"
#include "tests/fakes/FakeHidrawTree.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using hid::DeviceIdentity;

namespace {

constexpr auto kGuard = 5s; // only ever reached when the awaited notice never comes

// Report ID 2 on a one-byte output report, as the terminal's descriptor does.
const std::vector<uint8_t> kNumbered = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85,
                                        0x02, 0x75, 0x08, 0x95, 0x08, 0x91, 0x02, 0xC0};
const std::vector<uint8_t> kUnnumbered = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                                          0x75, 0x08, 0x95, 0x08, 0x81, 0x02, 0xC0};

std::vector<std::string> keys(const std::vector<DeviceIdentity>& devices)
{
    std::vector<std::string> result;
    for (const auto& device : devices)
        result.push_back(device.key);
    return result;
}

class HidrawBackendTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); } // socket pair, unlike hidraw

    FakeHidrawTree tree;
    std::unique_ptr<hid::HidrawBackend> backend = tree.makeBackend();

    DeviceIdentity only()
    {
        const auto devices = backend->enumerate();
        EXPECT_EQ(devices.size(), 1u);
        return devices.empty() ? DeviceIdentity{} : devices.front();
    }

    std::vector<uint8_t> sendAndRead(hid::DeviceChannel& channel, int peer, std::vector<uint8_t> report,
                                     size_t bufferSize = 64)
    {
        EXPECT_EQ(::send(peer, report.data(), report.size(), 0), static_cast<ssize_t>(report.size()));
        pollfd p{channel.pollFd(), POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 0), 1);
        std::vector<uint8_t> buf(bufferSize, 0xEE);
        const ssize_t n = channel.read(buf.data(), buf.size());
        buf.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return buf;
    }

    std::vector<uint8_t> receivedByDevice(int peer)
    {
        std::vector<uint8_t> buf(256);
        const ssize_t n = ::recv(peer, buf.data(), buf.size(), MSG_DONTWAIT);
        buf.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return buf;
    }
};

// --- enumeration ---------------------------------------------------------------

TEST_F(HidrawBackendTest, ListsNodesByNumberWithTheirSysfsIdentity)
{
    tree.add({.number = 10, .vendorId = 0x046D, .productId = 0xC077, .usbProduct = "USB Optical Mouse\n"});
    tree.add({.number = 2, .descriptor = kNumbered});
    tree.add({.number = 0, .vendorId = 0xFFFF, .productId = 0x0001, .usbProduct = "Keyboard\n"});
    tree.add({.number = 7, .withNode = false}); // sysfs left behind a removed node

    const auto devices = backend->enumerate();

    ASSERT_EQ(keys(devices),
              (std::vector<std::string>{tree.nodePath(0), tree.nodePath(2), tree.nodePath(10)}));
    const DeviceIdentity& terminal = devices[1];
    EXPECT_EQ(terminal.vendorId, 0x0483);
    EXPECT_EQ(terminal.productId, 0x5840);
    EXPECT_EQ(terminal.productName, u"RAZAZURORAV-2");
    EXPECT_TRUE(terminal.productNameReadable);
    EXPECT_EQ(terminal.reportDescriptor, kNumbered);
    EXPECT_EQ(devices[0].vendorId, 0xFFFF);
    EXPECT_EQ(devices[2].productName, u"USB Optical Mouse");
}

TEST_F(HidrawBackendTest, EmptyOrMissingClassFolderListsNothing)
{
    EXPECT_TRUE(backend->enumerate().empty());
    hid::HidrawBackend nowhere(tree.sysRoot() + "/absent", tree.devRoot());
    EXPECT_TRUE(nowhere.enumerate().empty());
}

TEST_F(HidrawBackendTest, DeviceWithoutUeventIsListedWithZeroIds)
{
    tree.add({.number = 0, .withUevent = false});

    const DeviceIdentity device = only();

    EXPECT_EQ(device.key, tree.nodePath(0));
    EXPECT_EQ(device.vendorId, 0);
    EXPECT_EQ(device.productId, 0);
}

TEST_F(HidrawBackendTest, DescriptorIsCutAtTheKernelLimit)
{
    tree.add({.number = 0, .descriptor = std::vector<uint8_t>(5000, 0x05)});
    EXPECT_EQ(only().reportDescriptor.size(), 4096u);
}

// --- product string --------------------------------------------------------------

struct ProductCase
{
    const char* name;
    FakeHidraw device;
    std::u16string expected;
    bool readable;
};

// The case's name as its value in the test's listing: the default dump holds the
// name's and the strings' addresses, which change on every link.
static void PrintTo(const ProductCase& productCase, std::ostream* out)
{
    *out << productCase.name;
}

// "ABC...ZABC..." of n letters, as UTF-8 and as UTF-16.
std::string letters(size_t n)
{
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}
std::u16string letters16(size_t n)
{
    const std::string text = letters(n);
    return std::u16string(text.begin(), text.end());
}

std::vector<ProductCase> productCases()
{
    return {
        {"UsbProduct", {.usbProduct = "RAZAZURORAV-2\n"}, u"RAZAZURORAV-2", true},
        {"Utf8", {.usbProduct = "收款终端 KV3\n"}, u"收款终端 KV3", true},
        {"StopsAtNul", {.usbProduct = std::string("RAZA\0ZURORAV-2\n", 15)}, u"RAZA", true},
        // Only the newline the kernel appends goes; the device's own stays for the lookup to judge.
        {"DevicesOwnLineBreakKept", {.usbProduct = "RAZAZURORAV-2\n\n"}, u"RAZAZURORAV-2\n", true},
        {"CutTo254Units", {.usbProduct = letters(300) + "\n"}, letters16(254), true},
        {"NoPairSplitAtTheCut", {.usbProduct = letters(253) + "\xF0\x9F\x98\x80\n"}, letters16(253), true},
        {"PairJustFits",
         {.usbProduct = letters(252) + "\xF0\x9F\x98\x80\n"},
         letters16(252) + u"\U0001F600",
         true},
        {"UhidGivesHidName",
         {.bus = 0x0006, .usbProduct = std::nullopt, .hidName = "RAZAZURORAV-2", .usbParent = false},
         u"RAZAZURORAV-2",
         true},
        {"UsbWithoutProductGivesHidName",
         {.usbProduct = std::nullopt, .hidName = "Maker KV3"},
         u"Maker KV3",
         true},
        {"NonUsbBusIgnoresUsbProduct",
         {.bus = 0x0005, .usbProduct = "Wrong\n", .hidName = "BT"},
         u"BT",
         true},
        {"NothingReadable", {.usbProduct = std::nullopt, .hidName = std::nullopt}, u"", false},
        {"NoUeventNoUsbProductRead", {.withUevent = false}, u"", false},
    };
}

class ProductStringTest : public HidrawBackendTest, public ::testing::WithParamInterface<ProductCase>
{
};

TEST_P(ProductStringTest, FollowsTheSysfsRules)
{
    tree.add(GetParam().device);

    const DeviceIdentity device = only();

    EXPECT_EQ(device.productNameReadable, GetParam().readable);
    EXPECT_EQ(device.productName, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductStringTest, ::testing::ValuesIn(productCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- report ID scan ----------------------------------------------------------------

TEST(DescriptorUsesReportIds, ScansItemByItem)
{
    struct Row
    {
        std::vector<uint8_t> descriptor;
        bool numbered;
    };
    const Row rows[] = {
        {{}, false},
        {kUnnumbered, false},
        {kNumbered, true},
        {{0x86, 0x01, 0x00}, true},                          // Report ID with two data bytes
        {{0x15, 0x85, 0x25, 0x7F}, false},                   // 0x85 as Logical Minimum's data
        {{0x27, 0x85, 0x85, 0x85, 0x85}, false},             // ... as four-byte data
        {{0xFE, 0x02, 0x10, 0x85, 0x85, 0x09, 0x01}, false}, // ... inside a long item
        {{0xFE, 0x02, 0x10, 0x00, 0x00, 0x85, 0x01}, true},  // after a long item
        {{0x75, 0x08, 0x27}, false},                         // truncated at the end
    };
    for (const Row& row : rows) {
        EXPECT_EQ(hid::descriptorUsesReportIds(row.descriptor), row.numbered)
            << ::testing::PrintToString(row.descriptor);
    }
}

// --- channel --------------------------------------------------------------------------

TEST_F(HidrawBackendTest, OpensTheNodeReadWriteNonBlocking)
{
    int seenFlags = 0;
    std::string seenPath;
    tree.add({.number = 3});
    auto open = tree.openFunction();
    hid::HidrawBackend spying(tree.sysRoot(), tree.devRoot(), [&](const char* path, int flags) {
        seenPath = path;
        seenFlags = flags;
        return open(path, flags);
    });

    const auto channel = spying.open(spying.enumerate().at(0));

    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(seenPath, tree.nodePath(3));
    EXPECT_EQ(seenFlags & O_ACCMODE, O_RDWR);
    EXPECT_TRUE(seenFlags & O_NONBLOCK);
    EXPECT_TRUE(seenFlags & O_CLOEXEC);
}

TEST_F(HidrawBackendTest, NodeThatCannotBeOpenedGivesNoChannel)
{
    tree.add({.number = 0});
    tree.add({.number = 1});
    const auto devices = backend->enumerate();
    tree.denyOpen(0);
    tree.removeNode(1); // gone between listing and opening

    EXPECT_EQ(backend->open(devices[0]), nullptr);
    EXPECT_EQ(backend->open(devices[1]), nullptr);
}

TEST_F(HidrawBackendTest, ReadPutsTheReportIdFirst)
{
    struct Row
    {
        std::vector<uint8_t> descriptor;
        std::vector<uint8_t> fromKernel;
        std::vector<uint8_t> expected;
    };
    const Row rows[] = {
        {kNumbered, {0x02, 0x11, 0x00, 0x33}, {0x02, 0x11, 0x00, 0x33}},
        {kUnnumbered, {0x11, 0x00, 0x33}, {0x00, 0x11, 0x00, 0x33}},
        {{}, {0x11}, {0x00, 0x11}}, // no descriptor: taken as unnumbered
    };
    unsigned n = 0;
    for (const Row& row : rows) {
        tree.add({.number = n, .descriptor = row.descriptor});
        const auto channel = backend->open(backend->enumerate().at(n));
        ASSERT_NE(channel, nullptr);

        EXPECT_EQ(sendAndRead(*channel, tree.peer(n), row.fromKernel), row.expected) << "row " << n;
        // One read, one report: the next report is not run into the first.
        EXPECT_EQ(sendAndRead(*channel, tree.peer(n), row.fromKernel), row.expected) << "row " << n;
        ++n;
    }
}

TEST_F(HidrawBackendTest, ReadOfALongerReportIsCutToTheBuffer)
{
    tree.add({.number = 0, .descriptor = kUnnumbered});
    const auto channel = backend->open(only());

    EXPECT_EQ(sendAndRead(*channel, tree.peer(0), {1, 2, 3, 4, 5}, 3), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(sendAndRead(*channel, tree.peer(0), {6}, 3), (std::vector<uint8_t>{0, 6}));
}

TEST_F(HidrawBackendTest, WritePassesTheReportAsIsIdByteIncluded)
{
    // hidraw's write wants the report number first, 0 for an unnumbered device; the
    // kernel's USB driver drops the 0 itself.
    tree.add({.number = 0, .descriptor = kNumbered});
    tree.add({.number = 1, .descriptor = kUnnumbered});
    const auto devices = backend->enumerate();
    const auto numbered = backend->open(devices[0]);
    const auto unnumbered = backend->open(devices[1]);
    const std::vector<uint8_t> idReport = {0x02, 0xA5, 0x00, 0x01};
    const std::vector<uint8_t> plainReport = {0x00, 0xA5, 0x00, 0x01};

    EXPECT_TRUE(numbered->write(idReport.data(), idReport.size()));
    EXPECT_TRUE(unnumbered->write(plainReport.data(), plainReport.size()));

    EXPECT_EQ(receivedByDevice(tree.peer(0)), idReport);
    EXPECT_EQ(receivedByDevice(tree.peer(1)), plainReport);
}

TEST_F(HidrawBackendTest, UnplugWakesAPendingPollAndEndsTheStream)
{
    tree.add({.number = 0, .descriptor = kUnnumbered});
    const auto channel = backend->open(only());
    // As the reading thread does: wait for the node with no time-out of its own.
    auto waiting = std::async(std::launch::async, [fd = channel->pollFd()] {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, -1);
        return p.revents;
    });
    ASSERT_EQ(waiting.wait_for(0s), std::future_status::timeout);

    tree.unplug(0);

    ASSERT_EQ(waiting.wait_for(kGuard), std::future_status::ready);
    const short revents = waiting.get();
    EXPECT_TRUE(revents & POLLHUP);
    EXPECT_FALSE(revents & POLLIN); // nothing to read: the reader must stop on the hang-up alone
    uint8_t buf[8] = {};
    errno = 0;
    EXPECT_EQ(channel->read(buf, sizeof buf), -1); // not a report holding only the inserted ID byte
    EXPECT_EQ(errno, EIO);
}

// --- arrival and removal ---------------------------------------------------------------

// Runs the event loop until onChange has run, or the guard runs out.
class WatchTest : public HidrawBackendTest
{
protected:
    int notices = 0;
    QEventLoop loop;

    void SetUp() override
    {
        backend->startWatching([this] {
            ++notices;
            loop.quit();
        });
    }

    bool waitForNotice()
    {
        const int before = notices;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(kGuard);
        loop.exec();
        return notices > before;
    }
};

TEST_F(WatchTest, ArrivalAndRemovalOfANodeAreNoticed)
{
    tree.add({.number = 4});
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(keys(backend->enumerate()), std::vector<std::string>{tree.nodePath(4)});

    // The kernel takes the node away before the sysfs entry: the list drops the device at once.
    tree.removeNode(4);
    ASSERT_TRUE(waitForNotice());
    EXPECT_TRUE(backend->enumerate().empty());
    tree.removeSysfs(4);
}

TEST_F(WatchTest, AccessGrantedLaterAndRenamesAreNoticed)
{
    tree.add({.number = 0});
    ASSERT_TRUE(waitForNotice());

    // udev's uaccess sets an ACL on a node that already exists: an attribute change.
    std::filesystem::permissions(tree.nodePath(0), std::filesystem::perms::owner_all);
    EXPECT_TRUE(waitForNotice());

    std::filesystem::rename(tree.nodePath(0), tree.devRoot() + "/.hidraw0.tmp");
    EXPECT_TRUE(waitForNotice()); // moved away
    std::filesystem::rename(tree.devRoot() + "/.hidraw0.tmp", tree.nodePath(0));
    EXPECT_TRUE(waitForNotice()); // moved in
}

TEST_F(WatchTest, OneNoticePerBatchAndNoneForOtherNodes)
{
    std::ofstream(tree.devRoot() + "/ttyUSB0");
    QCoreApplication::processEvents(); // the tty's event is read on its own here

    // All of this is queued before the event loop runs again, so it is one batch.
    tree.add({.number = 0});
    tree.add({.number = 1});
    tree.removeNode(0);
    ASSERT_TRUE(waitForNotice());
    QCoreApplication::processEvents();

    EXPECT_EQ(notices, 1);
}

TEST_F(WatchTest, WatchingAgainReplacesTheFirstWatch)
{
    int firstNotices = notices;
    backend->startWatching([this] {
        notices += 100;
        loop.quit();
    });
    tree.add({.number = 0});
    ASSERT_TRUE(waitForNotice());
    EXPECT_EQ(notices, firstNotices + 100);
}

// --- with the HID controller on top -------------------------------------------------------

bool waitForListChange(hid::HidController& controller)
{
    QEventLoop loop;
    bool changed = false;
    QObject::connect(&controller, &hid::HidController::devicesChanged, &loop, [&] {
        changed = true;
        loop.quit();
    });
    QTimer::singleShot(kGuard, &loop, &QEventLoop::quit);
    loop.exec();
    return changed;
}

// The whole road on the fake tree: listing, check-out, a report read by the reading
// thread, a write, and an unplug while checked out.
TEST_F(HidrawBackendTest, ControllerReadsWritesAndLosesTheTerminal)
{
    tree.add({.number = 0, .descriptor = kUnnumbered}); // one 8-byte input report, no ID
    hid::HidController controller(tree.makeBackend());
    ASSERT_TRUE(waitForListChange(controller));
    hid::HidDevice* device = nullptr;
    ASSERT_TRUE(controller.CheckOutByIndex(device, 0));

    QEventLoop loop;
    std::vector<uint8_t> received;
    uint8_t receivedId = 0xFF;
    device->setOnData([&](hid::HidDevice&, uint8_t id, const uint8_t* data, uint16_t size) {
        receivedId = id;
        received.assign(data, data + size);
        loop.quit();
    });
    const std::vector<uint8_t> report = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(::send(tree.peer(0), report.data(), report.size(), 0), 8);
    QTimer::singleShot(kGuard, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(receivedId, 0);
    EXPECT_EQ(received, report);

    const uint8_t request[] = {0x00, 0xAA, 0x55};
    uint32_t written = 0;
    EXPECT_TRUE(device->WriteFile(request, sizeof request, written));
    EXPECT_EQ(receivedByDevice(tree.peer(0)), std::vector<uint8_t>(request, request + sizeof request));

    tree.unplug(0);
    ASSERT_TRUE(waitForListChange(controller));
    EXPECT_FALSE(device->IsPluggedIn());
    controller.CheckIn(device);
    EXPECT_EQ(controller.deviceCount(), 0);
}

// As the kernel numbers them: plugged in again while the old node is still open, the
// terminal comes under the next number, where the list finds it; once the old node is
// closed, its number is free again.
TEST_F(HidrawBackendTest, TerminalPluggedInAgainWhileCheckedOutComesUnderTheNextNumber)
{
    tree.add({.number = 0, .descriptor = kUnnumbered});
    hid::HidController controller(tree.makeBackend());
    ASSERT_TRUE(waitForListChange(controller));
    hid::HidDevice* old = nullptr;
    ASSERT_TRUE(controller.CheckOutByIndex(old, 0));
    old->setOnData([](hid::HidDevice&, uint8_t, const uint8_t*, uint16_t) {}); // reading

    tree.unplug(0);
    EXPECT_EQ(tree.plugIn({.descriptor = kUnnumbered}), 1u);
    auto listed = [&] {
        std::vector<std::string> result;
        for (int i = 0; i < controller.deviceCount(); ++i)
            result.push_back(controller.deviceAt(i)->identity().key);
        return result;
    };
    while (listed() != std::vector<std::string>{tree.nodePath(0), tree.nodePath(1)})
        ASSERT_TRUE(waitForListChange(controller)) << ::testing::PrintToString(listed());

    EXPECT_FALSE(old->IsPluggedIn());
    controller.CheckIn(old);
    EXPECT_EQ(listed(), std::vector<std::string>{tree.nodePath(1)});
    hid::HidDevice* again = nullptr;
    ASSERT_TRUE(controller.CheckOutByIndex(again, 0));
    EXPECT_TRUE(again->IsPluggedIn());
    controller.CheckIn(again);

    tree.unplug(1);
    EXPECT_EQ(tree.plugIn({}), 0u);
}

} // namespace

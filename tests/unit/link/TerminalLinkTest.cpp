// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TerminalLink.h"

#include "base/Kv3Error.h"
#include "link/TerminalSession.h"
#include "tests/fakes/FakeHidBackend.h"
#include "tests/fakes/Kv3TestDescriptor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using testing_support::FakeHidBackend;

namespace {

struct Terminal
{
    // Not owned: the controller takes the fake over in the constructor, and this pointer stays
    // usable only as long as the controller lives.
    FakeHidBackend* backend = nullptr;
    std::unique_ptr<hid::HidController> controller;

    // The fake is filled before it is handed over, so the controller's first listing already
    // contains the test's devices.
    explicit Terminal(const std::function<void(FakeHidBackend&)>& fill)
    {
        auto b = std::make_unique<FakeHidBackend>();
        fill(*b);
        backend = b.get();
        controller = std::make_unique<hid::HidController>(std::move(b));
        QCoreApplication::processEvents(); // the list is filled at the first turn of the loop
    }

    // Raises Kv3Error when no device matches. A returned device is checked out and has to go back
    // through CheckIn.
    hid::HidDevice* lookup()
    {
        return kv3::HID_SetUpDevice(*controller, kv3::kTerminalVendorId, kv3::kTerminalProductId,
                                    kv3::kTerminalProductName);
    }
};

int checkedOutCount(const hid::HidController& c)
{
    return c.deviceCount() - c.NumCheckedInDevices();
}

} // namespace

TEST(ProductKey, MatchingRules)
{
    struct Row
    {
        std::u16string name;
        bool matches;
    };
    // On the device's side blanks are dropped anywhere, control characters only at the ends, and a
    // to z are raised. So "RAZA ZURORAV-2" matches, but a tab in the middle stays and spoils the
    // match. "RAZAZURORAV 2" loses its blank and still lacks the hyphen.
    const std::vector<Row> rows = {
        {u"RAZAZURORAV-2", true},
        {u"razazurorav-2", true},
        {u"  RAZA ZURORAV-2  ", true},
        {u"RAZAZURORAV-2\t", true},
        {u"RAZAZURORAV-2\r\n", true},
        {u"\x01RAZAZURORAV-2", true},
        {u"RAZAZURORAV-2X", false},
        {u"RAZAZURORAV 2", false},
        {u"RAZA\tZURORAV-2", false},
        {u"\uFF32AZAZURORAV-2", false}, // a letter outside a-z is never changed
        {u"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromStdU16String(row.name).toStdString());
        EXPECT_EQ(kv3::deviceKey(QString::fromStdU16String(row.name)) ==
                      kv3::wantedKey(kv3::kTerminalProductName),
                  row.matches);
    }
    // The wanted name only has its letters raised; its blanks stay, unlike those in a name read
    // from a device.
    EXPECT_EQ(kv3::wantedKey(QStringLiteral(" ab-c ")), QStringLiteral(" AB-C "));
}

TEST(Lookup, FindsTheFirstMatchAndChecksEveryOtherDeviceBackIn)
{
    Terminal t([](FakeHidBackend& b) {
        b.add(0x0483, 0x5841, u"RAZAZURORAV-2");  // other product
        b.add(0x0484, 0x5840, u"RAZAZURORAV-2");  // other vendor
        b.add(0x0483, 0x5840, u"SOMETHING ELSE"); // right IDs, wrong name
        b.add(0x0483, 0x5840, u"razazurorav-2", kv3LikeDescriptor());
        b.add(0x0483, 0x5840, u"RAZAZURORAV-2", kv3LikeDescriptor());
    });
    hid::HidDevice* device = t.lookup();
    ASSERT_NE(device, nullptr);
    // Entries 3 and 4 both match, so this pins the choice to list order. The two opens counted
    // below are entry 2, rejected by its name, and entry 3.
    EXPECT_EQ(device, t.controller->deviceAt(3));
    EXPECT_TRUE(device->IsCheckedOut());
    EXPECT_EQ(checkedOutCount(*t.controller), 1);
    EXPECT_FALSE(t.controller->deviceAt(4)->IsCheckedOut());
    // Opened: the right IDs only; the other IDs are passed over on the list's entries,
    // and the device after the match is never checked out.
    EXPECT_EQ(t.backend->openCalls, 2);
    t.controller->CheckIn(device);
    // CheckIn takes the pointer by reference and clears it, so a device handed back cannot be used
    // through it by mistake.
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(checkedOutCount(*t.controller), 0);
}

TEST(Lookup, FailsWithTheMessageAndLeavesNothingCheckedOut)
{
    struct Row
    {
        const char* name;
        std::function<void(FakeHidBackend&)> fill;
        int opens;
    };
    // The opens column shows how far each lookup got: wrong IDs are rejected without opening,
    // while a name can only be judged after one open. That opened device must be checked in again
    // before the error is raised.
    const std::vector<Row> rows = {
        {"empty list", [](FakeHidBackend&) {}, 0},
        {"other IDs only", [](FakeHidBackend& b) { b.add(0x0483, 0x5841, u"RAZAZURORAV-2"); }, 0},
        {"wrong name last", [](FakeHidBackend& b) { b.add(0x0483, 0x5840, u"RAZAZURORAV-3"); }, 1},
        {"unreadable name", [](FakeHidBackend& b) { b.add(0x0483, 0x5840, u"RAZAZURORAV-2", {}, false); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Terminal t(row.fill);
        try {
            t.lookup();
            ADD_FAILURE() << "lookup succeeded";
        } catch (const kv3::Kv3Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("没有发现设备"));
        }
        EXPECT_EQ(checkedOutCount(*t.controller), 0);
        EXPECT_EQ(t.backend->openCalls, row.opens);
    }
}

TEST(Lookup, AnEndpointBehindACheckedOutDeviceIsStillFound)
{
    Terminal t([](FakeHidBackend& b) {
        b.add(0x1111, 0x0001, u"A");
        b.add(0x2222, 0x0002, u"B");
        b.add(0x0483, 0x5840, u"RAZAZURORAV-2", kv3LikeDescriptor());
    });
    // With entry 1 checked out, 2 of the 3 devices are checked in. A search that ran only up to
    // the checked-in count would stop after entry 1 and miss the terminal at entry 2.
    hid::HidDevice* b = nullptr;
    ASSERT_TRUE(t.controller->CheckOutByIndex(b, 1));
    hid::HidDevice* endpoint = t.lookup();
    EXPECT_EQ(endpoint, t.controller->deviceAt(2));
    EXPECT_EQ(checkedOutCount(*t.controller), 2);
    t.controller->CheckIn(endpoint);
    t.controller->CheckIn(b);
}

TEST(ReportLayout, ReportIdsAndCountsFromTheValueItems)
{
    Terminal t([](FakeHidBackend& b) {
        b.add(0x0483, 0x5840, u"RAZAZURORAV-2", kv3LikeDescriptor());
        b.add(0x0483, 0x5841, u"EIGHT ONLY", kv3LikeDescriptor(8, 8, 64));
    });
    // Both helpers read the items anew at each call, so the same expression gives an empty list
    // before the check-out and the real items after it.
    const auto output = [](hid::HidDevice& device) { return kv3::GetValueCaps(device, hid::Output); };
    const auto input = [](hid::HidDevice& device) { return kv3::GetValueCaps(device, hid::Input); };
    hid::HidDevice* endpoint = t.controller->deviceAt(0);
    EXPECT_TRUE(output(*endpoint).empty()); // not checked out
    EXPECT_EQ(kv3::GetReportID(output(*endpoint), 8), 0);

    ASSERT_TRUE(t.controller->CheckOutByIndex(endpoint, 0));
    // HID report lengths include one byte for the report ID: 40 data bytes make 41, and 64 make
    // 65.
    EXPECT_EQ(endpoint->Caps().OutputReportByteLength, 41);
    EXPECT_EQ(endpoint->Caps().InputReportByteLength, 65);
    EXPECT_EQ(output(*endpoint).size(), 2u);
    EXPECT_EQ(kv3::GetReportID(output(*endpoint), 8), 1);
    EXPECT_EQ(kv3::GetReportID(output(*endpoint), 40), 2);
    // No output item has a count of 7, and 0 stands for "not found". GetReportIDLen goes the other
    // way, from an ID to its count, and also gives 0 for an unknown ID.
    EXPECT_EQ(kv3::GetReportID(output(*endpoint), 7), 0);
    EXPECT_EQ(kv3::GetReportIDLen(input(*endpoint), 3), 64);
    EXPECT_EQ(kv3::GetReportIDLen(input(*endpoint), 9), 0);
    t.controller->CheckIn(endpoint);

    hid::HidDevice* eightOnly = nullptr;
    ASSERT_TRUE(t.controller->CheckOutByIndex(eightOnly, 1));
    EXPECT_EQ(kv3::GetReportID(output(*eightOnly), 40), 0);
    EXPECT_EQ(kv3::GetReportID(output(*eightOnly), 8), 1); // the first record with the count wins
    t.controller->CheckIn(eightOnly);
}

// A reply already read off the terminal when the test writes its first request answers
// somebody else's: the handler never sees it, even though the main thread gets to it
// only after the write. The first reply read after the write is the test's.
TEST(Session, AReplyReadBeforeTheFirstRequestIsNotTheTests)
{
    Terminal t([](FakeHidBackend& b) { b.add(0x0483, 0x5840, u"RAZAZURORAV-2", kv3LikeDescriptor()); });
    hid::HidDevice* device = t.lookup();
    ASSERT_NE(device, nullptr);
    const int peer = t.backend->entries[0].peerFd;
    ASSERT_GE(peer, 0);
    kv3::TerminalSession session(*t.controller, device, {});
    std::vector<uint8_t> handed;
    session.onReply([&](const kv3::Reply& reply) { handed.push_back(reply.bytes[0]); });

    const auto reply = [&](uint8_t first) {
        std::vector<uint8_t> report(65, 0);
        report[0] = 3;
        report[1] = first;
        ASSERT_EQ(::write(peer, report.data(), report.size()), ssize_t(report.size()));
    };
    reply(0xAA); // an earlier test's answer, read before the request
    ASSERT_TRUE(device->waitForHeldReport(std::chrono::seconds(5)));
    kv3::ByteBuffer request(41, 0);
    request[0] = 2;
    session.write(request);
    reply(0xBB);
    // A held report's hand-over is already queued: this turn delivers 0xAA, and only
    // then is 0xBB read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(device->waitForHeldReport(std::chrono::seconds(5)));
    QCoreApplication::processEvents();
    EXPECT_EQ(handed, std::vector<uint8_t>{0xBB});
}

// A reply's time counts from the request it answers: the latest one written before the
// reply was read, even when the main thread hands the reply over only after the next
// request has gone out (such a reply is no leftover: it was read after its request).
TEST(Session, AReplysTimeCountsFromTheRequestItAnswers)
{
    Terminal t([](FakeHidBackend& b) { b.add(0x0483, 0x5840, u"RAZAZURORAV-2", kv3LikeDescriptor()); });
    hid::HidDevice* device = t.lookup();
    ASSERT_NE(device, nullptr);
    const int peer = t.backend->entries[0].peerFd;
    kv3::TerminalSession session(*t.controller, device, {});
    std::vector<std::pair<uint8_t, double>> handed;
    session.onReply([&](const kv3::Reply& reply) { handed.emplace_back(reply.bytes[0], reply.replyMs); });
    const auto reply = [&](uint8_t first) {
        std::vector<uint8_t> report(65, 0);
        report[0] = 3;
        report[1] = first;
        ASSERT_EQ(::write(peer, report.data(), report.size()), ssize_t(report.size()));
        ASSERT_TRUE(device->waitForHeldReport(std::chrono::seconds(5)));
    };
    kv3::ByteBuffer request(41, 0);
    request[0] = 2;

    session.write(request);
    // The first request's answer comes 50 ms after it: a span the second's cannot have.
    QEventLoop gap;
    QTimer::singleShot(50, &gap, &QEventLoop::quit);
    gap.exec();
    reply(0xAA); // read now, handed over after the second request
    session.write(request);
    QCoreApplication::processEvents();
    reply(0xBB);
    QCoreApplication::processEvents();

    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].first, 0xAA);
    EXPECT_GE(handed[0].second, 50);
    EXPECT_EQ(handed[1].first, 0xBB);
    EXPECT_LT(handed[1].second, handed[0].second) << "counted from the first request";
}

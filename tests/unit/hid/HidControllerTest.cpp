// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/HidController.h"

#include "tests/fakes/FakeHidBackend.h"
#include "tests/fakes/Kv3TestDescriptor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>

using namespace std::chrono_literals;
using testing_support::FakeHidBackend;

namespace {

struct Delivery
{
    uint8_t reportId;
    std::vector<uint8_t> data; // the whole buffer after the ID
    uint16_t size;
    bool onMainThread;
};

class HidControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto b = std::make_unique<FakeHidBackend>();
        b->add(0x0483, 0x5840, u"RAZAZURORAV-2", kv3LikeDescriptor());
        b->add(0x1234, 0x0001, u"LOCKED", kv3LikeDescriptor()).openable = false;
        backend = b.get();
        controller = std::make_unique<hid::HidController>(std::move(b));
    }

    hid::DataHandler recorder(std::vector<Delivery>& into)
    {
        return [&into](hid::HidDevice& dev, uint8_t id, const uint8_t* data, uint16_t size) {
            into.push_back({id, std::vector<uint8_t>(data, data + dev.Caps().InputReportByteLength - 1), size,
                            QThread::currentThread() == QCoreApplication::instance()->thread()});
        };
    }

    // The list filled, and the terminal-like device checked out.
    hid::HidDevice* checkOutFirst()
    {
        QCoreApplication::processEvents();
        hid::HidDevice* d = nullptr;
        EXPECT_TRUE(controller->CheckOutByIndex(d, 0));
        return d;
    }

    void send(int peer, std::vector<uint8_t> report)
    {
        ASSERT_EQ(::send(peer, report.data(), report.size(), 0), (ssize_t)report.size());
    }

    // Runs the event loop until cond holds or two seconds pass.
    template <typename Cond> bool spinUntil(Cond cond)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return cond();
    }

    FakeHidBackend* backend = nullptr;
    std::unique_ptr<hid::HidController> controller;
};

} // namespace

TEST_F(HidControllerTest, ListIsFilledAtTheFirstTurnOfTheEventLoop)
{
    EXPECT_EQ(controller->deviceCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(controller->deviceCount(), 2);
    EXPECT_EQ(controller->NumCheckedInDevices(), 2);
    hid::HidDevice* d = nullptr;
    EXPECT_FALSE(controller->CheckOutByIndex(d, 2));
    EXPECT_FALSE(controller->CheckOutByIndex(d, -1));
    ASSERT_TRUE(controller->CheckOutByIndex(d, 0));
    hid::HidDevice* again = reinterpret_cast<hid::HidDevice*>(1);
    EXPECT_FALSE(controller->CheckOutByIndex(again, 0));
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(controller->NumCheckedInDevices(), 1);
    controller->CheckIn(d);
    EXPECT_EQ(controller->NumCheckedInDevices(), 2);
    hid::HidDevice* none = nullptr;
    controller->CheckIn(none); // no device: nothing happens
}

TEST_F(HidControllerTest, ReportsReachTheHandlerOnTheMainThreadInAZeroedBuffer)
{
    hid::HidDevice* d = checkOutFirst();
    ASSERT_NE(d, nullptr);
    std::vector<Delivery> got;
    d->setOnData(recorder(got));
    EXPECT_TRUE(d->isReading());
    const int peer = backend->entries[0].peerFd;
    send(peer, std::vector<uint8_t>(65, 0xEE));
    ASSERT_TRUE(spinUntil([&] { return got.size() == 1; }));
    send(peer, {0x03, 0xAA});
    ASSERT_TRUE(spinUntil([&] { return got.size() == 2; }));
    EXPECT_TRUE(got[1].onMainThread);
    EXPECT_EQ(got[1].reportId, 0x03);
    EXPECT_EQ(got[1].size, 1);
    EXPECT_EQ(got[1].data[0], 0xAA);
    EXPECT_EQ(got[1].data[1], 0x00); // zeroed again before the read
    EXPECT_EQ(got[1].data[63], 0x00);

    // A replacement handler takes the next report without a restart.
    std::vector<Delivery> second;
    d->setOnData(recorder(second));
    send(peer, {0x03, 0x01, 0x02});
    ASSERT_TRUE(spinUntil([&] { return second.size() == 1; }));
    EXPECT_EQ(got.size(), 2u);

    uint32_t written = 0;
    const std::vector<uint8_t> out(41, 0x5A);
    EXPECT_TRUE(d->WriteFile(out.data(), 41, written));
    EXPECT_EQ(written, 41u);
    std::vector<uint8_t> received(100);
    EXPECT_EQ(::recv(peer, received.data(), received.size(), MSG_DONTWAIT), 41);
    controller->CheckIn(d);
}

TEST_F(HidControllerTest, CheckInHandsOverAHeldReportOnTheCallingThread)
{
    hid::HidDevice* d = checkOutFirst();
    ASSERT_NE(d, nullptr);
    std::vector<Delivery> got;
    d->setOnData(recorder(got));
    send(backend->entries[0].peerFd, {0x03, 0x42});
    ASSERT_TRUE(d->waitForHeldReport(2s));
    hid::HidDevice* endpoint = d;
    controller->CheckIn(d); // no event loop turn in between
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].onMainThread);
    EXPECT_EQ(got[0].data[0], 0x42);
    EXPECT_FALSE(endpoint->isReading());
    EXPECT_TRUE(endpoint->hasOnData()); // the handler stays with the device

    // The next check-out starts reading again with the same handler; the hand-over
    // that was queued for the report check-in delivered is not delivered again.
    ASSERT_TRUE(controller->CheckOutByIndex(d, 0));
    EXPECT_TRUE(d->isReading());
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 1u);
    send(backend->entries[0].peerFd, {0x03, 0x43});
    ASSERT_TRUE(spinUntil([&] { return got.size() == 2; }));
    controller->CheckIn(d);
}

TEST_F(HidControllerTest, ReportsSentBackToBackReachTheHandlerEachOnceInOrder)
{
    hid::HidDevice* d = checkOutFirst();
    ASSERT_NE(d, nullptr);
    std::vector<Delivery> got;
    d->setOnData(recorder(got));
    constexpr int kReports = 200;
    for (int i = 0; i < kReports; ++i)
        send(backend->entries[0].peerFd, {0x03, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    ASSERT_TRUE(spinUntil([&] { return got.size() >= kReports; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), static_cast<size_t>(kReports));
    for (int i = 0; i < kReports; ++i) {
        EXPECT_TRUE(got[i].onMainThread);
        EXPECT_EQ(got[i].data[0] | got[i].data[1] << 8, i) << "report " << i;
    }
    controller->CheckIn(d);
}

TEST_F(HidControllerTest, AHandlerReplacedDuringItsOwnCallFinishesThatCall)
{
    hid::HidDevice* d = checkOutFirst();
    ASSERT_NE(d, nullptr);
    std::vector<std::string> calls;
    const std::string first(64, 'a'); // on the heap: a freed capture would not read back
    d->setOnData([&, first](hid::HidDevice& device, uint8_t, const uint8_t*, uint16_t) {
        device.setOnData(
            [&](hid::HidDevice&, uint8_t, const uint8_t*, uint16_t) { calls.push_back("second"); });
        calls.push_back(first);
    });
    send(backend->entries[0].peerFd, {0x03, 0x01});
    ASSERT_TRUE(spinUntil([&] { return calls.size() == 1; }));
    EXPECT_EQ(calls[0], first);
    send(backend->entries[0].peerFd, {0x03, 0x02});
    ASSERT_TRUE(spinUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls[1], "second");
    controller->CheckIn(d);
}

TEST_F(HidControllerTest, AHandlerErrorEndsThatDevicesReadingOnly)
{
    hid::HidDevice* d = checkOutFirst();
    ASSERT_NE(d, nullptr);
    int calls = 0;
    d->setOnData([&](hid::HidDevice&, uint8_t, const uint8_t*, uint16_t) {
        ++calls;
        throw std::runtime_error("handler failed");
    });
    const int peer = backend->entries[0].peerFd;
    send(peer, {0x03, 0x01});
    ASSERT_TRUE(spinUntil([&] { return calls == 1 && !d->isReading(); }));
    send(peer, {0x03, 0x02});
    d->setOnData([&](hid::HidDevice&, uint8_t, const uint8_t*, uint16_t) { ++calls; }); // no restart
    EXPECT_FALSE(d->isReading());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    controller->CheckIn(d);
    ASSERT_TRUE(controller->CheckOutByIndex(d, 0));
    EXPECT_TRUE(d->isReading());
    controller->CheckIn(d);
}

TEST_F(HidControllerTest, ADeviceThatCannotBeOpenedIsListedButNeverReadsOrWrites)
{
    QCoreApplication::processEvents();
    hid::HidDevice* d = nullptr;
    ASSERT_TRUE(controller->CheckOutByIndex(d, 1));
    EXPECT_EQ(d->openError(), EACCES); // the backend's reason, kept for the lookup to tell
    d->setOnData([](hid::HidDevice&, uint8_t, const uint8_t*, uint16_t) {});
    EXPECT_FALSE(d->isReading());
    uint32_t written = 7;
    const uint8_t report[41] = {};
    EXPECT_FALSE(d->WriteFile(report, sizeof report, written));
    EXPECT_EQ(written, 0u);
    controller->CheckIn(d);
    EXPECT_EQ(controller->deviceAt(1)->openError(), 0);

    ASSERT_TRUE(controller->CheckOutByIndex(d, 0));
    EXPECT_EQ(d->openError(), 0);
    controller->CheckIn(d);
}

TEST_F(HidControllerTest, UnpluggedWhileCheckedOutStaysUntilCheckInDiscardsIt)
{
    hid::HidDevice* d = checkOutFirst();
    ASSERT_NE(d, nullptr);
    std::vector<Delivery> got;
    d->setOnData(recorder(got));
    // The device goes: its node hangs up, then the notice arrives.
    ::close(backend->entries[0].peerFd);
    backend->entries[0].peerFd = -1;
    ASSERT_TRUE(spinUntil([&] { return !d->isReading(); }));
    backend->entries.erase(backend->entries.begin());
    backend->notify();
    EXPECT_FALSE(d->IsPluggedIn());
    EXPECT_EQ(controller->deviceCount(), 2);
    EXPECT_EQ(controller->NumCheckedInDevices(), 1);
    uint16_t count = 10;
    hid::ValueCaps caps[10];
    d->setReportTypeParam(hid::Output);
    EXPECT_NE(d->GetValueCaps(caps, count), hid::kStatusSuccess);
    EXPECT_EQ(count, 0);
    uint32_t written = 0;
    EXPECT_FALSE(d->WriteFile(caps, 41, written));
    controller->CheckIn(d);
    EXPECT_EQ(controller->deviceCount(), 1);

    // Plugged in again: appended at the end of the list.
    backend->add(0x0483, 0x5840, u"RAZAZURORAV-2", kv3LikeDescriptor());
    backend->notify();
    ASSERT_EQ(controller->deviceCount(), 2);
    EXPECT_EQ(controller->deviceAt(1)->ProductName(), QStringLiteral("RAZAZURORAV-2"));
}

TEST_F(HidControllerTest, ProductNameStopsAtNulAndAt254Units)
{
    backend->add(1, 1, std::u16string(u"AB\0CD", 5));
    backend->add(1, 2, std::u16string(300, u'x'));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->deviceAt(2)->ProductName(), QStringLiteral("AB"));
    EXPECT_EQ(controller->deviceAt(3)->ProductName().size(), 254);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated terminal driven straight through the backend interface, as the HID
// layer's reading thread would: poll the channel, read whole reports, write requests.
#include "sim/SimulatedTerminal.h"

#include "SimulatedTerminalControl.h"
#include "sim/DemoTerminal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>

using namespace std::chrono_literals;
using hid::Answer;
using hid::DeviceChannel;
using hid::Request;
using hid::SimulatedTerminal;
using Bytes = std::vector<uint8_t>;

namespace {

// One report ID byte plus 40 data bytes, the larger output report of the default layout. The input
// length below is the same sum for its 64-byte input report: 1 + 64 = 65.
constexpr size_t kOutputReportLength = 41;
constexpr size_t kInputReportLength = 65;

// In these frames the fourth byte counts the data bytes, and the byte before the closing 03 is the
// inverted XOR of what lies between the leading 20 and itself. For track 2: 00 ^ 1B ^ 01 ^ 02 =
// 18, inverted E7.
const Bytes kRfidFrame = {0x20, 0x00, 0x31, 0x00, 0xCE, 0x03};
const Bytes kIbuttonFrame = {0x20, 0x00, 0x1A, 0x00, 0xE5, 0x03};
const Bytes kTrack1Frame = {0x20, 0x00, 0x1B, 0x01, 0x01, 0xE4, 0x03};
const Bytes kTrack2Frame = {0x20, 0x00, 0x1B, 0x01, 0x02, 0xE7, 0x03};
const Bytes kTrack3Frame = {0x20, 0x00, 0x1B, 0x01, 0x04, 0xE1, 0x03};

// A request buffer as the tool writes it: report ID, frame, zeros.
Bytes request(const Bytes& frame, uint8_t reportId = 1)
{
    Bytes r(kOutputReportLength, 0);
    r[0] = reportId;
    // The copy starts behind the report ID and has no bounds check, so a frame may be at most 40
    // bytes long. Anything larger needs a longer buffer first.
    std::copy(frame.begin(), frame.end(), r.begin() + 1);
    return r;
}

Bytes padded(Bytes report, size_t length = kInputReportLength)
{
    // Growing fills with zeros, as the terminal does with a short answer. A report longer than the
    // length would be cut, so pass a larger length for layouts with bigger reports.
    report.resize(length);
    return report;
}

short waitFor(const DeviceChannel& channel, std::chrono::milliseconds timeout)
{
    // Only POLLIN is asked for, but poll() reports POLLHUP regardless, which is how the unplug
    // test sees the hang-up. A time-out and a failed poll both come back as 0.
    pollfd p{channel.pollFd(), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0 ? p.revents : 0;
}

// The next report, or nullopt when none comes within the time-out.
std::optional<Bytes> readReport(DeviceChannel& channel, std::chrono::milliseconds timeout = 2s)
{
    // A hang-up with no data pending also ends here, so nullopt alone does not tell a silent
    // terminal from an unplugged one. Tests that care call waitFor() themselves.
    if (!(waitFor(channel, timeout) & POLLIN))
        return std::nullopt;
    // Larger than the 65-byte default report, so a reply that is too long shows up in the
    // comparison instead of being cut to the expected size.
    Bytes buf(256);
    const ssize_t n = channel.read(buf.data(), buf.size());
    if (n <= 0)
        return std::nullopt;
    buf.resize(n);
    return buf;
}

bool write(DeviceChannel& channel, const Bytes& report)
{
    return channel.write(report.data(), report.size());
}

// Runs the event loop until pred holds, at most timeout.
bool spinUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 2s)
{
    QEventLoop loop;
    QTimer poller;
    // The predicate runs on the calling thread inside the loop, between other events. It is
    // evaluated repeatedly, so it must have no side effects.
    QObject::connect(&poller, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    // The loop is the timer's receiver, so when the predicate holds early and the function
    // returns, the pending shot dies with the loop and cannot fire into a dead object.
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    poller.start(5ms);
    if (!pred())
        loop.exec();
    // Asked once more, so that a condition which came true just as the time-out struck still
    // counts.
    return pred();
}

class SimulatedTerminalTest : public ::testing::Test
{
protected:
    std::unique_ptr<DeviceChannel> openTerminal()
    {
        // Selected by key, not by position, because added devices may stand before the terminal.
        // While it is unplugged nothing matches and the caller gets a null pointer.
        for (const hid::DeviceIdentity& d : sim.enumerate()) {
            if (d.key == sim.terminalKey())
                return sim.open(d);
        }
        return nullptr;
    }

    SimulatedTerminal sim;
};

// --- identity and descriptor --------------------------------------------------

struct DeclaredReport
{
    char type; // 'I' input, 'O' output
    // The size is in bits and the count is in fields, so a report of 40 bytes reads as size 8,
    // count 40.
    unsigned id, size, count;
    bool operator==(const DeclaredReport&) const = default;
};

// A walk over the short items, independent of the HID layer's parser.
std::vector<DeclaredReport> declaredReports(const Bytes& d, unsigned& usagePage, int& depth)
{
    std::vector<DeclaredReport> reports;
    unsigned id = 0, size = 0, count = 0;
    depth = 0;
    for (size_t i = 0; i < d.size();) {
        const uint8_t prefix = d[i];
        // The low two bits of the prefix give the data length, where 3 stands for four bytes. The
        // prefix 06 therefore has two bytes after it.
        const size_t len = (prefix & 3) == 3 ? 4 : (prefix & 3);
        unsigned value = 0;
        // Item data is little-endian: 06 00 FF yields 0xFF00. Reading with at() makes an item cut
        // off at the end of the descriptor throw instead of reading past it.
        for (size_t k = 0; k < len; ++k)
            value |= unsigned{d.at(i + 1 + k)} << (8 * k);
        // Masking off the length bits leaves tag and type, so an item is recognised whichever data
        // length it was written with.
        switch (prefix & 0xFC) {
        case 0x04:
            usagePage = value;
            break;
        case 0x74:
            size = value;
            break;
        case 0x84:
            id = value;
            break;
        case 0x94:
            count = value;
            break;
        case 0xA0:
            ++depth;
            break;
        case 0xC0:
            --depth;
            break;
        // Report ID, size and count are global items that hold until changed, so a main item takes
        // whatever was last set, even if that was before an earlier report.
        case 0x80:
            reports.push_back({'I', id, size, count});
            break;
        case 0x90:
            reports.push_back({'O', id, size, count});
            break;
        }
        // Items the switch ignores are still stepped over by their full length. Otherwise their
        // data bytes would be taken for prefixes.
        i += 1 + len;
    }
    return reports;
}

TEST(Kv3DescriptorTest, DeclaresOneByteWideItemPerReport)
{
    struct Case
    {
        hid::TerminalLayout layout;
        std::vector<DeclaredReport> expected;
        // The longest input report plus its ID byte, not the sum of them: inputs of 64 and 36
        // bytes give 65, and a single one of 300 gives 301.
        size_t inputLength;
    };
    const Case cases[] = {
        {{}, {{'O', 1, 8, 8}, {'O', 2, 8, 40}, {'I', 3, 8, 64}}, 65},
        {{{{2, 40}}, {{3, 64}, {4, 36}}}, {{'O', 2, 8, 40}, {'I', 3, 8, 64}, {'I', 4, 8, 36}}, 65},
        {{{{1, 8}}, {{5, 300}}}, {{'O', 1, 8, 8}, {'I', 5, 8, 300}}, 301},
    };
    for (const Case& c : cases) {
        unsigned usagePage = 0;
        int depth = -1;
        EXPECT_EQ(declaredReports(hid::kv3TerminalDescriptor(c.layout), usagePage, depth), c.expected);
        EXPECT_EQ(usagePage, 0xFF00u);
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(c.layout.inputReportLength(), c.inputLength);
    }
}

TEST_F(SimulatedTerminalTest, ListsTheTerminalWithItsIdentity)
{
    auto list = sim.enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].key, "sim:kv3:1");
    EXPECT_EQ(list[0].vendorId, 0x0483);
    EXPECT_EQ(list[0].productId, 0x5840);
    EXPECT_TRUE(list[0].productNameReadable);
    EXPECT_EQ(list[0].productName, u"RAZAZURORAV-2");
    EXPECT_EQ(list[0].reportDescriptor, hid::kv3TerminalDescriptor());

    // Both settings are changed while the terminal stays plugged in, and the next enumerate() must
    // show them. An unreadable name is reported by the flag along with an empty string.
    sim.setProductName(std::nullopt);
    sim.setLayout({{{2, 40}}, {{3, 64}}});
    list = sim.enumerate();
    EXPECT_FALSE(list[0].productNameReadable);
    EXPECT_TRUE(list[0].productName.empty());
    EXPECT_EQ(list[0].reportDescriptor, hid::kv3TerminalDescriptor({{{2, 40}}, {{3, 64}}}));
}

// --- requests and answers -----------------------------------------------------

TEST_F(SimulatedTerminalTest, AnswersEachRequestWithItsOwnReply)
{
    struct Case
    {
        const char* name;
        Bytes frame;
        Request request;
        Answer answer;
        Bytes expected;
    };
    // The expected bytes show what each kind of answer adds: cardRead() puts 20 00 04 before the
    // card number, data() nothing, track() a single 20. The report ID is 3 unless track() is given
    // another.
    const Case cases[] = {
        {"rfid", kRfidFrame, Request::Rfid, Answer::cardRead({0x9A, 0x12, 0x34, 0x56}),
         padded({3, 0x20, 0x00, 0x04, 0x9A, 0x12, 0x34, 0x56})},
        {"ibutton", kIbuttonFrame, Request::Ibutton, Answer::data({1, 2, 3, 4, 5, 6, 7, 8}),
         padded({3, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"track1", kTrack1Frame, Request::Track1, Answer::track("%B1?", 4),
         padded({4, 0x20, '%', 'B', '1', '?'})},
        {"track2", kTrack2Frame, Request::Track2, Answer::track(";2?", 5), padded({5, 0x20, ';', '2', '?'})},
        {"track3", kTrack3Frame, Request::Track3, Answer::track(";3?", 9), padded({9, 0x20, ';', '3', '?'})},
    };
    for (const Case& c : cases)
        sim.setAnswer(c.request, c.answer);

    auto channel = openTerminal();
    ASSERT_TRUE(channel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hid::requestOf(request(c.frame)), c.request);
        ASSERT_TRUE(write(*channel, request(c.frame)));
        EXPECT_EQ(readReport(*channel), c.expected);
    }
    // Checked after the whole series, so a duplicate of the last reply is caught here, while one
    // from an earlier request would already have upset the next comparison.
    EXPECT_FALSE(readReport(*channel, 100ms)) << "one request, one answer";
}

TEST_F(SimulatedTerminalTest, FailureReplyForTheRfidReader)
{
    sim.setAnswer(Request::Rfid, Answer::cardFailure());
    auto channel = openTerminal();
    ASSERT_TRUE(write(*channel, request(kRfidFrame)));
    EXPECT_EQ(readReport(*channel), padded({3, 0x20, 0x00, 0x05}));
}

TEST_F(SimulatedTerminalTest, RecordsEveryOutputReportAsWritten)
{
    int signalled = 0;
    // With qApp as the context object the slot runs in the main thread even when the signal is
    // emitted elsewhere. It is then queued, so the count changes only once spinUntil() turns the
    // event loop.
    QObject::connect(&sim, &SimulatedTerminal::reportReceived, qApp, [&](int count) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        signalled = count;
    });
    auto channel = openTerminal();
    const Bytes first = request(kRfidFrame, 0); // no report ID: still taken and kept as written
    // A display request with two data bytes: 00 ^ 1F ^ 02 ^ 08 ^ 0C = 19, inverted E6.
    const Bytes second = request({0x20, 0x00, 0x1F, 0x02, 0x08, 0x0C, 0xE6, 0x03});
    ASSERT_TRUE(write(*channel, first));
    ASSERT_TRUE(write(*channel, second));

    ASSERT_TRUE(sim.waitForReceived(2, 2s));
    EXPECT_EQ(sim.received(), (std::vector<Bytes>{first, second}));
    EXPECT_EQ(hid::requestOf(second), Request::Display);
    EXPECT_TRUE(spinUntil([&] { return signalled == 2; }));

    // Clearing restarts the count as well as the list, so the wait for one report below must time
    // out although two had arrived before.
    sim.clearReceived();
    EXPECT_TRUE(sim.received().empty());
    EXPECT_FALSE(sim.waitForReceived(1, 50ms));
}

// The demo terminal may run for days: only the newest reports are kept, all are counted.
TEST_F(SimulatedTerminalTest, KeepsABoundedHistoryOfWhatItReceived)
{
    auto channel = openTerminal();
    const size_t total = SimulatedTerminal::kReceivedKept + 10;
    for (size_t i = 0; i < total; ++i) {
        Bytes report = request(kRfidFrame);
        // The index goes behind the 41-byte request, low byte first, so that each report can be
        // told from its neighbours and the surviving range can be checked.
        report.push_back(static_cast<uint8_t>(i));
        report.push_back(static_cast<uint8_t>(i >> 8));
        ASSERT_TRUE(write(*channel, report));
    }
    ASSERT_TRUE(sim.waitForReceived(total, 10s));
    EXPECT_EQ(sim.receivedCount(), total);
    const std::vector<Bytes> kept = sim.received();
    ASSERT_EQ(kept.size(), SimulatedTerminal::kReceivedKept);
    // The second byte from the end is the low byte of the index. Ten reports more than the limit
    // were written, so indexes 0 to 9 have dropped out and the oldest one kept is 10.
    EXPECT_EQ(kept.back()[kept.back().size() - 2], static_cast<uint8_t>(total - 1));
    EXPECT_EQ(kept.front()[kept.front().size() - 2], static_cast<uint8_t>(10));
}

TEST_F(SimulatedTerminalTest, AMalformedFrameIsNotAnswered)
{
    // Both requests have an answer set, so silence below can only come from the frame being
    // refused. The second wrong frame carries the plain XOR 1B where the inverted E4 belongs.
    sim.setAnswer(Request::Rfid, Answer::cardRead({1, 2, 3, 4}));
    sim.setAnswer(Request::Track1, Answer::track(";1?"));
    auto channel = openTerminal();

    const Bytes wrong[] = {
        request({0x20, 0x00, 0x31, 0x00, 0xCF, 0x03}),       // checksum
        request({0x20, 0x00, 0x1B, 0x01, 0x01, 0x1B, 0x03}), // checksum from the command on
        request({0x20, 0x00, 0x31, 0x00, 0xCE, 0x00}),       // frame end
    };
    for (const Bytes& r : wrong) {
        EXPECT_EQ(hid::requestOf(r), Request::Other);
        ASSERT_TRUE(write(*channel, r));
    }
    // The silence is timed only after all three reports have been taken in; otherwise a slow start
    // could pass for a refusal.
    ASSERT_TRUE(sim.waitForReceived(3, 2s));
    EXPECT_FALSE(readReport(*channel, 150ms));
}

TEST_F(SimulatedTerminalTest, AnAnswerForAllRepliesToAnythingWithTheRawReport)
{
    sim.setAnswer(Request::Rfid, Answer::cardRead({1, 2, 3, 4}));
    // A raw answer is sent at its own length without padding, and it takes precedence over the one
    // set for the request.
    sim.setAnswerToAll(Answer::raw({7, 0xAA, 0xBB}));
    auto channel = openTerminal();
    for (const Bytes& r : {request(kRfidFrame), request({0x01, 0x02})}) {
        ASSERT_TRUE(write(*channel, r));
        EXPECT_EQ(readReport(*channel), (Bytes{7, 0xAA, 0xBB}));
    }

    // Removing the answer for all brings back the RFID answer set at the start, which was covered
    // and not replaced.
    sim.setAnswerToAll(std::nullopt);
    ASSERT_TRUE(write(*channel, request(kRfidFrame)));
    EXPECT_EQ(readReport(*channel), padded({3, 0x20, 0x00, 0x04, 1, 2, 3, 4}));
}

TEST_F(SimulatedTerminalTest, RepliesAsOftenAsTold)
{
    auto channel = openTerminal();
    for (int times : {0, 1, 2, 3}) {
        SCOPED_TRACE(times);
        // The data byte carries the round's number, so a reply left over from an earlier round
        // would not match. Zero times means the request is taken but stays unanswered.
        sim.setAnswer(Request::Ibutton, Answer::data({static_cast<uint8_t>(times)}).times(times));
        ASSERT_TRUE(write(*channel, request(kIbuttonFrame)));
        for (int i = 0; i < times; ++i)
            EXPECT_EQ(readReport(*channel), padded({3, static_cast<uint8_t>(times)}));
        EXPECT_FALSE(readReport(*channel, 150ms));
    }
}

TEST_F(SimulatedTerminalTest, ShortReportsKeepTheirLength)
{
    // The length includes the report ID: of 3 20 00 04 01 02 03 04 the first five bytes go out,
    // ending with the card's first byte.
    sim.setAnswer(Request::Rfid, Answer::cardRead({1, 2, 3, 4}).withLength(5));
    auto channel = openTerminal();
    ASSERT_TRUE(write(*channel, request(kRfidFrame)));
    EXPECT_EQ(readReport(*channel), (Bytes{3, 0x20, 0x00, 0x04, 1}));

    ASSERT_TRUE(sim.sendReport({3, 0x42}, 2));
    EXPECT_EQ(readReport(*channel), (Bytes{3, 0x42}));
}

// --- timing -------------------------------------------------------------------

TEST_F(SimulatedTerminalTest, AnswersAfterTheDelayAndTheInterval)
{
    using Clock = std::chrono::steady_clock;
    sim.setAnswer(Request::Rfid, Answer::cardFailure().after(200ms).times(2).every(150ms));
    auto channel = openTerminal();

    // Taken before the write, so delays on a busy host can only lengthen the measured times and
    // never break the lower bounds. Replies are due at 200 ms and at 200 + 150 = 350 ms.
    const auto start = Clock::now();
    ASSERT_TRUE(write(*channel, request(kRfidFrame)));
    EXPECT_FALSE(readReport(*channel, 100ms));
    ASSERT_TRUE(readReport(*channel));
    const auto first = Clock::now() - start;
    ASSERT_TRUE(readReport(*channel));
    const auto second = Clock::now() - start;
    EXPECT_GE(first, 200ms);
    EXPECT_LT(first, 350ms);
    EXPECT_GE(second, 350ms);
}

TEST_F(SimulatedTerminalTest, TimeScaleShortensDelays)
{
    using Clock = std::chrono::steady_clock;
    // Ten seconds scaled by 0.01 become 100 ms. Unscaled, the reply would miss the two-second
    // time-out below.
    sim.setTimeScale(0.01);
    sim.setAnswer(Request::Rfid, Answer::cardFailure().after(10s));
    auto channel = openTerminal();

    const auto start = Clock::now();
    ASSERT_TRUE(write(*channel, request(kRfidFrame)));
    ASSERT_TRUE(readReport(*channel, 2s));
    EXPECT_GE(Clock::now() - start, 100ms);
}

// --- connections --------------------------------------------------------------

TEST_F(SimulatedTerminalTest, ReportsGoOnlyToChannelsOpenAtThatMoment)
{
    EXPECT_FALSE(sim.sendReport({3, 1})) << "nobody has the terminal open";

    auto a = openTerminal();
    auto b = openTerminal();
    // Each open channel gets its own copy, so reading from one does not take the report from the
    // other.
    ASSERT_TRUE(sim.sendReport({3, 2}));
    EXPECT_EQ(readReport(*a), padded({3, 2}));
    EXPECT_EQ(readReport(*b), padded({3, 2}));

    a.reset();
    b.reset();
    EXPECT_FALSE(sim.sendReport({3, 3}));
    auto c = openTerminal();
    EXPECT_FALSE(readReport(*c, 100ms)) << "nothing is kept for a later open";
}

TEST_F(SimulatedTerminalTest, UnplugHangsUpAndPlugInGivesANewDevice)
{
    sim.setAnswer(Request::Rfid, Answer::cardRead({1, 2, 3, 4}).after(300ms));
    const hid::DeviceIdentity old = sim.enumerate().at(0);
    auto channel = sim.open(old);
    ASSERT_TRUE(write(*channel, request(kRfidFrame)));
    // The request must have been taken before the unplug, or there would be no pending answer for
    // the unplug to drop.
    ASSERT_TRUE(sim.waitForReceived(1, 2s));

    sim.unplug();
    EXPECT_TRUE(waitFor(*channel, 1s) & POLLHUP);
    uint8_t buf[kInputReportLength];
    EXPECT_EQ(channel->read(buf, sizeof buf), 0) << "the pending answer died with the device";
    EXPECT_FALSE(write(*channel, request(kRfidFrame)));
    EXPECT_TRUE(sim.enumerate().empty());
    EXPECT_FALSE(sim.open(old));
    EXPECT_FALSE(sim.isPluggedIn());
    EXPECT_FALSE(sim.sendReport({3, 1}));

    sim.plugIn();
    const auto list = sim.enumerate();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].key, "sim:kv3:2");
    EXPECT_EQ(sim.terminalKey(), "sim:kv3:2");
    auto fresh = sim.open(list[0]);
    ASSERT_TRUE(fresh);
    // The wait is longer than the answer's 300 ms delay, so a reply still scheduled from before
    // the unplug would arrive within it.
    EXPECT_FALSE(readReport(*fresh, 400ms)) << "no answer survives the unplug";
    // The configured answer outlives the unplug; only the reply already on its way was dropped.
    ASSERT_TRUE(write(*fresh, request(kRfidFrame)));
    EXPECT_EQ(readReport(*fresh), padded({3, 0x20, 0x00, 0x04, 1, 2, 3, 4}));
}

TEST(SimulatedTerminalDevicesTest, OtherDevicesKeepTheirPlaceAndNeverAnswer)
{
    // Starts with the terminal unplugged, so that the two devices are added first and the terminal
    // takes its place behind them on plugIn().
    SimulatedTerminal sim(false);
    sim.setAnswerToAll(Answer::raw({3, 1}));
    hid::DeviceIdentity other;
    other.vendorId = 0x0483;
    other.productId = 0x5840;
    other.productName = u"RAZAZURORAV-2"; // a second match never reads
    other.productNameReadable = true;
    const std::string a = sim.addDevice(other);
    hid::DeviceIdentity mouse;
    mouse.key = "my-key";
    mouse.vendorId = 0x1234;
    mouse.productId = 0x0001;
    mouse.productName = u"Mouse";
    mouse.productNameReadable = true;
    const std::string b = sim.addDevice(mouse);
    sim.plugIn();

    const auto list = sim.enumerate();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].key, a);
    EXPECT_EQ(list[1].key, "my-key");
    EXPECT_EQ(b, "my-key");
    EXPECT_EQ(list[2].key, sim.terminalKey());
    EXPECT_EQ(list[0].productName, u"RAZAZURORAV-2");

    auto channel = sim.open(list[0]);
    ASSERT_TRUE(channel);
    // The write succeeds as on a real device, yet it is neither answered, despite the answer for
    // all, nor entered in the terminal's history.
    EXPECT_TRUE(write(*channel, request(kRfidFrame)));
    EXPECT_FALSE(readReport(*channel, 150ms));
    EXPECT_TRUE(sim.received().empty());
}

TEST(SimulatedTerminalWatchTest, ChangesAreReportedOnTheMainThreadOnly)
{
    SimulatedTerminal sim;
    int calls = 0;
    bool allOnMain = true;
    sim.startWatching([&] {
        ++calls;
        allOnMain = allOnMain && QThread::currentThread() == qApp->thread();
    });

    // The thread is joined before the loop turns, so the callback has to reach the main thread
    // through its event queue.
    std::thread([&] { sim.unplug(); }).join();
    EXPECT_TRUE(spinUntil([&] { return calls == 1; }));

    sim.plugIn();
    EXPECT_EQ(calls, 1) << "posted, not called from inside plugIn()";
    EXPECT_TRUE(spinUntil([&] { return calls == 2; }));

    sim.addDevice({});
    sim.plugIn(); // already plugged in: no change
    sim.unplug();
    sim.unplug(); // already unplugged: no change
    EXPECT_TRUE(spinUntil([&] { return calls == 4; }));
    // Gives a surplus notification the chance to arrive before the final count. The four are two
    // unplugs, one plugIn() and one addDevice().
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 4);
    EXPECT_TRUE(allOnMain);
}

// --- test controls ------------------------------------------------------------

TEST_F(SimulatedTerminalTest, ControlsWaitWithTheEventLoopTurning)
{
    auto channel = openTerminal();
    bool unplugged = false;
    kv3test::whenReceived(sim, 2, [&] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        sim.unplug();
        unplugged = true;
    });
    // Writing happens on a second thread because the main thread must keep its event loop turning
    // for the action registered above to run.
    std::thread writer([&] {
        write(*channel, request(kIbuttonFrame));
        write(*channel, request(kTrack2Frame));
    });
    EXPECT_TRUE(kv3test::waitForReceived(sim, 2));
    // Joined before any later check, since destroying a thread that is still joinable would
    // terminate the whole test program.
    writer.join();
    // The action is delivered separately from the wait above, so it may still be due when that
    // wait returns.
    EXPECT_TRUE(kv3test::waitUntil([&] { return unplugged; }));
    EXPECT_EQ(kv3test::receivedRequests(sim), (std::vector<Request>{Request::Ibutton, Request::Track2}));
    EXPECT_FALSE(kv3test::waitForReceived(sim, 3, 50ms));

    int late = 0;
    kv3test::whenReceived(sim, 1, [&] { ++late; }); // already reached: runs once all the same
    EXPECT_TRUE(kv3test::waitUntil([&] { return late == 1; }));
}

// --- demo mode ----------------------------------------------------------------

TEST(DemoTerminalTest, AnswersEveryReaderRequest)
{
    auto sim = hid::makeDemoTerminal();
    // A scale of zero removes the demo's delays, so the replies come well within readReport()'s
    // time-out.
    sim->setTimeScale(0);
    auto list = sim->enumerate();
    auto channel = sim->open(list.at(0));

    ASSERT_TRUE(write(*channel, request(kRfidFrame)));
    EXPECT_EQ(readReport(*channel), padded({3, 0x20, 0x00, 0x04, 0x9A, 0x12, 0x34, 0x56}));
    ASSERT_TRUE(write(*channel, request(kIbuttonFrame)));
    EXPECT_EQ(readReport(*channel), padded({3, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
    for (const Bytes& frame : {kTrack1Frame, kTrack2Frame, kTrack3Frame}) {
        ASSERT_TRUE(write(*channel, request(frame)));
        const auto reply = readReport(*channel);
        ASSERT_TRUE(reply);
        // Track contents are left open here; only the full report length and the byte behind the
        // leading status byte are held to a rule.
        EXPECT_EQ(reply->size(), kInputReportLength);
        // The card test takes a reply only when data byte 1 is neither 00 nor 1B.
        EXPECT_NE((*reply)[2], 0x00);
        EXPECT_NE((*reply)[2], 0x1B);
    }
}

} // namespace

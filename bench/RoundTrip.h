// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-hid-roundtrip: one request to the terminal on a hidraw node and its reply, timed
// four ways side by side from the start of the request's write: plain write, poll and
// read on the node (the floor), hidapi's hidraw backend (the yardstick; this program
// only), the project's reply as its reading thread read it, and the same reply as a
// test's handler on the main thread gets it. Every sample starts after an idle wait,
// so that each reader is parked in its wait when the request goes out, as in a test.
// Errors: a stage that cannot measure throws std::runtime_error.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kv3 {
class Terminal;
}

namespace roundtrip {

using Samples = std::vector<double>; // milliseconds

struct Plan
{
    std::string node;             // /dev/hidrawN
    std::vector<uint8_t> request; // one output report, its ID in byte 0
    size_t inputReportLength = 0; // with its ID
    int samples = 0;              // in this stage
    std::chrono::milliseconds idle{0};
    std::chrono::milliseconds replyTimeout{2000};
};

// RoundTripFloor.cpp
Samples floorRoundTrips(const Plan& plan);
// RoundTripFloorHandOff.cpp: the floor with a reading thread handing the reply to this
// one, the two where the scheduler puts them, or the reading thread moved to this
// thread's processor before each request, or both kept on the processor this one is on.
enum class Placement
{
    Free,
    ReaderFollows,
    OneCpu
};
Samples floorHandOffRoundTrips(const Plan& plan, Placement placement);

// While it lives, the calling thread (and every thread it starts) runs only on the
// processor it is on now; pin false does nothing. RoundTripFloorHandOff.cpp.
class OneCpu
{
public:
    explicit OneCpu(bool pin);
    ~OneCpu();
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

private:
    bool m_pinned;
    alignas(8) unsigned char m_saved[128]; // the affinity before, a cpu_set_t
};

// The waits of one RFID run at the benchmark's time scale of 0.01: the prompt's 1 200 ms
// and the 100 ms after the card read.
struct RunWaits
{
    std::chrono::milliseconds prompt{12};
    std::chrono::milliseconds afterRead{1};
};
// RunFloor.cpp: plan.samples runs of the floor, each less its waits.
Samples floorRuns(const Plan& plan, const RunWaits& waits);

// RoundTripHidapi.cpp
Samples hidapiRoundTrips(const Plan& plan);

struct SessionRoundTrips
{
    Samples read;    // the reading thread's read
    Samples handled; // the reply handler's start on the main thread
};
// RoundTripSession.cpp; terminal chooses the node.
SessionRoundTrips sessionRoundTrips(kv3::Terminal& terminal, const Plan& plan);

} // namespace roundtrip

// SPDX-License-Identifier: GPL-3.0-or-later
// Reply hand-off (report readable on the descriptor -> handler starts on the main thread,
// inside the prompt's modal wait) and the cost of CheckIn with a reader parked in poll().
#include "BenchSupport.h"
#include "Benchmarks.h"
#include "PairBackend.h"
#include "forms/Message.h"
#include "hid/HidController.h"

#include <cstring>
#include <sched.h>
#include <semaphore>
#include <string>
#include <thread>

namespace bench {

namespace {

constexpr size_t kReports = 10'000;
constexpr int kCheckInCycles = 1'000;
constexpr uint32_t kLongPrompt = 600'000; // never reached: the last report ends the wait
constexpr uint8_t kInputReportId = 3;

// Run under "taskset -c 0", reader and main thread share one core: the figures then
// leave out the time an idle core (of a virtual machine above all) takes to wake up.
std::string coresNote()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) == 1)
        return " (one core)";
    return {};
}

} // namespace

int runHandOff()
{
    const std::string note = coresNote();
    auto owned = std::make_unique<PairBackend>();
    PairBackend& backend = *owned;
    hid::HidController controller(std::move(owned));
    if (!waitForSignal(&controller, &hid::HidController::devicesChanged, std::chrono::seconds(5)))
        return 1;

    TfrmMessage prompt;
    hid::HidDevice* device = nullptr;
    if (!controller.CheckOutByIndex(device, 0))
        return 1;
    const size_t reportLength = device->Caps().InputReportByteLength;

    std::vector<double> handOffs;
    handOffs.reserve(kReports);
    std::binary_semaphore handled(0);
    device->setOnData([&](hid::HidDevice&, uint8_t, const uint8_t* data, uint16_t) {
        const Clock::time_point now = Clock::now();
        Clock::rep sent;
        std::memcpy(&sent, data, sizeof sent);
        handOffs.push_back(ms(now - Clock::time_point(Clock::duration(sent))));
        if (handOffs.size() == kReports)
            prompt.closeAfter(std::chrono::milliseconds(1));
        handled.release();
    });

    // One report in flight at a time; the clock value travels in the report itself.
    std::thread sender;
    QTimer::singleShot(0, &prompt, [&] {
        sender = std::thread([&] {
            std::vector<uint8_t> report(reportLength);
            report[0] = kInputReportId;
            for (size_t i = 0; i < kReports; ++i) {
                const Clock::rep now = Clock::now().time_since_epoch().count();
                std::memcpy(report.data() + 1, &now, sizeof now);
                if (!backend.send(report.data(), report.size()))
                    std::abort();
                handled.acquire();
            }
        });
    });
    prompt.closeAfter(std::chrono::milliseconds(kLongPrompt));
    prompt.ShowModal();
    sender.join();
    controller.CheckIn(device);
    printSummary("reply hand-off in the modal prompt" + note, summarize(handOffs), "ms");

    std::vector<double> checkIns;
    checkIns.reserve(kCheckInCycles);
    for (int i = 0; i < kCheckInCycles; ++i) {
        controller.CheckOutByIndex(device, 0); // the handler is still attached: reading starts
        // Time for the new reading thread to reach poll(); a bench-only pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const Clock::time_point start = Clock::now();
        controller.CheckIn(device);
        checkIns.push_back(ms(Clock::now() - start));
    }
    const Summary checkIn = summarize(checkIns);
    printRow("CheckIn with reader in poll()" + note + ", median", checkIn.median, "ms", checkIn.samples);
    printRow("CheckIn with reader in poll()" + note + ", p99", checkIn.p99, "ms", checkIn.samples);
    return 0;
}

} // namespace bench

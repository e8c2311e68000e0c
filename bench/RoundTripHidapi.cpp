// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick: Debian's hidapi with its hidraw backend, opened on the same node.
#include "RoundTrip.h"

#include <hidapi.h>
#include <stdexcept>
#include <thread>

namespace roundtrip {

Samples hidapiRoundTrips(const Plan& plan)
{
    if (hid_init() != 0)
        throw std::runtime_error("hidapi: hid_init failed");
    hid_device* device = hid_open_path(plan.node.c_str());
    if (!device)
        throw std::runtime_error("hidapi: cannot open " + plan.node);
    std::vector<unsigned char> reply(std::max<size_t>(plan.inputReportLength, 1));
    Samples samples;
    for (int i = 0; i < plan.samples; ++i) {
        std::this_thread::sleep_for(plan.idle);
        const auto start = std::chrono::steady_clock::now();
        const int written = hid_write(device, plan.request.data(), plan.request.size());
        const int read = written < 0 ? -1
                                     : hid_read_timeout(device, reply.data(), reply.size(),
                                                        static_cast<int>(plan.replyTimeout.count()));
        if (read <= 0) {
            hid_close(device);
            throw std::runtime_error("hidapi: no reply");
        }
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    hid_close(device);
    hid_exit();
    return samples;
}

} // namespace roundtrip

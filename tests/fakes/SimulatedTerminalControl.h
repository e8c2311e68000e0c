// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting on the simulated terminal from a test that runs on the main thread: every
// wait here keeps the event loop turning, so the HID layer's reading threads can
// hand their reports over meanwhile. The terminal's own API (sim/SimulatedTerminal.h)
// sets the model, pushes reports and unplugs.
#pragma once

#include "hid/HidController.h"
#include "sim/SimulatedTerminal.h"

#include <QMetaObject>
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace kv3test {

using namespace std::chrono_literals;

// Runs the event loop until the terminal has received at least n output reports
// in all; false when the time-out came first.
bool waitForReceived(hid::SimulatedTerminal& terminal, size_t n, std::chrono::milliseconds timeout = 5s);

// Runs the event loop until done() holds (checked after every event and every 5 ms);
// false when the time-out came first.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);

// Runs action once, on the main thread, as soon as the terminal has received n output
// reports in all: to unplug it, or change its answers, in the middle of a test.
QMetaObject::Connection whenReceived(hid::SimulatedTerminal& terminal, size_t n,
                                     std::function<void()> action);

// What the terminal received, as requests, in order.
std::vector<hid::Request> receivedRequests(const hid::SimulatedTerminal& terminal);

// The simulated terminal behind a controller, or nullptr when it has another backend.
inline hid::SimulatedTerminal* simulatedTerminalOf(hid::HidController& controller)
{
    return dynamic_cast<hid::SimulatedTerminal*>(&controller.backend());
}

} // namespace kv3test

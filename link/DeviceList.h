// SPDX-License-Identifier: GPL-3.0-or-later
// The HID devices as the terminal lookup sees them, as text for a technician whose
// terminal is "not found".
// Errors: none; a device whose strings cannot be read says so in its block.
#pragma once

#include <string>

namespace hid {
class HidController;
}

namespace kv3 {

// One block per device of the controller's list, in list order: what the terminal
// lookup would see of it and why it would or would not be taken for the terminal: its
// port path and serial number string, and for a terminal whether another process has
// it checked out, and which.
std::string deviceListText(hid::HidController& controller);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace hid {
class HidController;
}

// Runs "kv3-hid list" with the arguments after the command name; returns the exit status.
int runListCommand(int argc, char** argv);

// One block per device of the controller's list, in list order: what the terminal
// lookup would see of it and why it would or would not be taken for the terminal: its
// port path and serial number string, and for a terminal whether another process has
// it checked out, and which.
std::string deviceListText(hid::HidController& controller);

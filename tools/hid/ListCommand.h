// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs "kv3-hid list" with the arguments after the command name; returns the exit status.
int runListCommand(int argc, char** argv);

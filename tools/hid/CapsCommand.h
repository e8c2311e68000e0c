// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs "kv3-hid caps" with the arguments after the command name; returns the exit status.
int runCapsCommand(int argc, char** argv);

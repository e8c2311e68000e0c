// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// "frame rfid|...|display TEXT [--report-length L] [--id8 N] [--id40 N]", from the
// frame's options.
QString frameSynopsis();

// Runs "kv3-hid frame" with the arguments after the command name; returns the exit status.
int runFrameCommand(int argc, char** argv);

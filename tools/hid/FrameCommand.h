#pragma once

// Runs "kv3-hid frame" with the arguments after the command name; returns the exit status.
int runFrameCommand(int argc, char** argv);

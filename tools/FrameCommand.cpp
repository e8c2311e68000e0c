#include "FrameCommand.h"

int runFrameCommand(int, char**) { return 2; } // (to be written)

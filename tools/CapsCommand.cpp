#include "CapsCommand.h"

int runCapsCommand(int, char**) { return 2; } // (to be written)

#include "ListCommand.h"

int runListCommand(int, char**) { return 2; } // (to be written)

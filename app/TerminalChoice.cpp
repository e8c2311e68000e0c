#include "TerminalChoice.h"

#include "sim/DemoTerminal.h"

#include <QtGlobal>

namespace kv3 {

bool demoModeRequested()
{
    return qgetenv(kDemoEnvironmentVariable) == "1";
}

std::unique_ptr<Terminal> chosenTerminal()
{
    return chosenTerminal(demoModeRequested());
}

std::unique_ptr<Terminal> chosenTerminal(bool demo)
{
    if (demo)
        return std::make_unique<Terminal>(hid::makeDemoTerminal());
    return systemTerminal();
}

} // namespace kv3

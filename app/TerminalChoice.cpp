// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalChoice.h"

#include "sim/DemoTerminal.h"

#include <QSettings>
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
        return std::make_unique<Terminal>(hid::makeDemoTerminal(hid::demoDrift(QSettings())));
    std::unique_ptr<Terminal> terminal = systemTerminal();
    terminal->setChoice(QSettings().value(kTerminalChoiceKey).toString());
    return terminal;
}

} // namespace kv3

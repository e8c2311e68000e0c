// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command line: --version and --help print and end; --demo is demo mode
// (as KV3_DEMO=1, which Windows shortcuts cannot set); --in-documents runs the window in
// the user's own folder (UserFolder.h), as the Start-menu entries start it. Anything
// else is left to Qt (-platform offscreen, -style ...).
#pragma once

#include <QString>
#include <QStringList>

namespace kv3 {

struct StartOptions
{
    bool version = false;
    bool help = false;
    bool demo = false;
    bool inDocuments = false;
};

StartOptions parseStartOptions(const QStringList& arguments);
// What --help prints (and the manual page shows).
QString startHelpText();

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace kv3 {

// What a job that needs the default printer says when there is none.
inline const QString kNoDefaultPrinter = QStringLiteral("There is no default printer currently selected");

struct PrintDestination
{
    QString name;
    bool acceptingJobs = false;
};

// The system's default printer, asked afresh on every call so that a default changed
// while the program runs is seen: on Windows the user's default printer, elsewhere the
// default destination as CUPS names it now (LPDEST, PRINTER, lpoptions or the server's
// default). Empty when there is none or the print server cannot be reached or does not
// answer within printServerTimeout(); the window keeps repainting meanwhile.
std::optional<PrintDestination> defaultPrintDestination();

} // namespace kv3

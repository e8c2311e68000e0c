#pragma once

#include <QString>
#include <optional>

namespace kv3 {

class ServerConnection; // PrintServer.h (CUPS only)

// What a job that needs the default printer says when there is none.
inline const QString kNoDefaultPrinter = QStringLiteral("There is no default printer currently selected");

struct PrintDestination
{
    QString name;
    bool acceptingJobs = false;
};

// The default destination as CUPS names it now (LPDEST, PRINTER, lpoptions or the
// server's default), asked afresh on every call so that a default changed while the
// program runs is seen. Empty when there is none or the server cannot be reached or
// does not answer within printServerTimeout(); the window keeps repainting meanwhile.
std::optional<PrintDestination> defaultPrintDestination();

// The same question within a call already under way on server.
std::optional<PrintDestination> queryDefaultDestination(ServerConnection& server);

} // namespace kv3

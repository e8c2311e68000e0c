// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the queue that stands for a printer name of the tool.
#pragma once

#include "PrintServer.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kv3 {

// The queue named like the printer (its blanks as underscores, letter case as the server
// ignores it), else the first queue whose description is exactly the name. Only a queue
// that would print now is given: a stopped one, or one refusing jobs, counts as missing.
// Nothing when there is no such queue or the server does not answer in time.
std::optional<QByteArray> findUsableQueue(ServerConnection& server, const QString& printerName);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// The line's server as the administrator's commands reach it (server-setup,
// server-add-station, server-archive, plant-setup): an address read from a URI and a
// connection opened, or the reason on the command's error output.
#pragma once

#include "line/LineConnection.h"

#include <QIODevice>
#include <QString>
#include <memory>

namespace station {

// The connection, or nullptr once "kv3-test: REASON" is written to err.
std::unique_ptr<kv3::LineConnection> connectToServer(const QString& uri, QIODevice& err);

} // namespace station

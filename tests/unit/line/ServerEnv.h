// SPDX-License-Identifier: GPL-3.0-or-later
// What scripts/pg-test-server writes into DIR/env for its clients, and a connection a
// test needs: shared by the line's tests and the plant's, whose three servers are each
// made by that script.
#pragma once

#include "line/LineConnection.h"

#include <QString>
#include <memory>

namespace testservers {

struct ServerEnv
{
    QString host;
    int port = 0;
    QString socket;
    QString admin;
    QString ca;
};

// The KV3_PG_* lines of envFile; empty fields where the file is missing.
ServerEnv readServerEnv(const QString& envFile);
// A connection to uri, or a failed test and nullptr.
std::unique_ptr<kv3::LineConnection> connectOrFail(const QString& uri);

} // namespace testservers

// SPDX-License-Identifier: GPL-3.0-or-later
// kv3-board's options as one table, and what they and the settings make of the board:
// the line's server and how the pages are served, or the fault with its exit status.
#pragma once

#include "base/CommandOptions.h"
#include "board/ServingOptions.h"
#include "line/LineAddress.h"

#include <chrono>
#include <variant>

enum class BoardExit
{
    Usage = 2,
    ServerUnusable = 3,
    CannotListen = 4,
    FileUnusable = 5,
};

// The options as given; empty: not given.
struct BoardArguments
{
    QString listen;
    QString port;
    QString server;
    QString line;
    QString certificate;
    QString key;
    QString passwordFile;
    QString maxConnections;
    QString settings;
};

kv3::CommandOptions boardOptions(BoardArguments& arguments);

struct BoardSetup
{
    kv3::LineAddress line;
    board::ServingOptions serving;
    // A station not heard from for this long shows as such: three of the stations'
    // heartbeats (the setting board/heartbeatInterval, their records/heartbeatInterval).
    std::chrono::milliseconds silentAfter{};
};

struct BoardFailure
{
    BoardExit status;
    QString message;
};

// The options over the settings (those of --settings FILE, else the bench tool's), every
// file read now; nothing connects yet.
std::variant<BoardSetup, BoardFailure> resolveBoardSetup(const BoardArguments& arguments);

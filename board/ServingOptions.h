// SPDX-License-Identifier: GPL-3.0-or-later
// How the board serves its pages: where, over TLS or plain HTTP, behind a viewer's
// password or not, and within which caps.
#pragma once

#include "ConnectionCaps.h"
#include "ViewerPassword.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <optional>

namespace board {

struct ServingOptions
{
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 8080; // 0: any free port
    std::optional<QSslConfiguration> tls;
    std::optional<ViewerPassword> password;
    CapLimits caps;
};

} // namespace board

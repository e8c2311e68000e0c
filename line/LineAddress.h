// SPDX-License-Identifier: GPL-3.0-or-later
// Where the line's server is: a PostgreSQL connection URI
// (postgresql://[user@]host[:port]/database[?parameter=value&...]), as the setting
// records/server holds it. The address never holds a password: the password comes from
// the password file (PasswordFile.h), so that the setting, a log or a message that
// shows the address cannot show it.
#pragma once

#include "records/StoreError.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kv3 {

struct LineAddress
{
    QString uri;  // as given; holds no password
    QString host; // a name, an address, or a socket's folder (starting with '/'); empty: the default socket
    int port = 5432;
    QString database; // empty: the user's name
    QString user;     // empty: the login name
    // The other libpq parameters, as given (sslmode, sslrootcert, ...).
    QList<QPair<QString, QString>> parameters;
    // Not of the URI: the one line whose runs a viewer's session reads on a plant's
    // server (kv3-board --line); empty: every line's. The server's own filter, for
    // readers whose questions name no line.
    QString line;

    QString parameter(const QString& key) const;
    // The user's name, the login name where none is given.
    QString userName() const;
    QString databaseName() const;
    // "host:port" for messages: the socket's folder, or the host and port.
    QString where() const;
};

// Reads a URI; a password in it, an unknown parameter or a malformed URI is refused
// with a message that does not repeat the URI.
StoreResult<LineAddress> parseLineAddress(const QString& uri);

} // namespace kv3

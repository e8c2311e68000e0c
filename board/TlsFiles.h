// SPDX-License-Identifier: GPL-3.0-or-later
// The board's TLS set-up from a certificate file and a private key file (PEM, the key
// unencrypted: the board starts unattended). Every fault is found at start-up, before
// the first browser does: a file that cannot be read, one that holds no certificate or
// no key, and a key that is not the certificate's.
#pragma once

#include <QSslConfiguration>
#include <QString>
#include <variant>

namespace board {

std::variant<QSslConfiguration, QString> loadTls(const QString& certificateFile, const QString& keyFile);

} // namespace board

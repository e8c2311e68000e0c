// SPDX-License-Identifier: GPL-3.0-or-later
// What the server keeps of a station's password, made on the station's side: a
// SCRAM-SHA-256 verifier (RFC 5802 and 7677, PostgreSQL's format), so that the password
// itself never crosses to the server or reaches its log.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv3 {

inline constexpr int kScramIterations = 4096;

// "SCRAM-SHA-256$4096:<salt>$<StoredKey>:<ServerKey>" in base64. The password is taken
// as its UTF-8 bytes (the passwords this tool makes are ASCII, which SASLprep keeps).
QString scramVerifier(const QString& password, const QByteArray& salt);
// The same with 16 random bytes of salt.
QString scramVerifier(const QString& password);

} // namespace kv3

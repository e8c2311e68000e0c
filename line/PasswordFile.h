// SPDX-License-Identifier: GPL-3.0-or-later
// The password of a server login, from libpq's password file: the parameter passfile
// of the address, else PGPASSFILE, else ~/.pgpass (%APPDATA%\postgresql\pgpass.conf on
// Windows). Lines "host:port:database:user:password", '*' for any value of the first
// four, '\' before a ':' or '\' that belongs to a value, '#' for a comment.
//
// A file that the group or others may read is refused (as libpq ignores it), so that a
// password is never used from a file that has already given it away.
#pragma once

#include "LineAddress.h"
#include "records/StoreError.h"

#include <optional>

namespace kv3 {

struct PasswordLookup
{
    QString file; // the file looked in
    bool fileExists = false;
    std::optional<QString> password; // none: the file is missing or has no line for the login
};

StoreResult<PasswordLookup> lookUpPassword(const LineAddress& address);

// The file a lookup reads for this address.
QString passwordFilePath(const LineAddress& address);

// Platform parts (PasswordFilePosix.cpp, PasswordFileWindows.cpp): the default file,
// and why a file is too open to trust (empty when it is not).
QString defaultPasswordFile();
QString passwordFileExposure(const QString& path);

} // namespace kv3

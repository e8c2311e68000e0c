// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a file for reading only when it is a regular file (or a link to one).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kv3 {

// Opens path (the file system's own bytes) read-only into file. A pipe, a device or a
// folder is refused without waiting for anyone at its other end. False with the
// system's reason otherwise ("Is a directory" for a folder).
bool openRegularFile(const QByteArray& path, QFile& file, QString& reason);

} // namespace kv3

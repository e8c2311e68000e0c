// SPDX-License-Identifier: GPL-3.0-or-later
// The regular files of one folder, as the disk names them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kv3 {

// The names of the folder's regular files and of its links to regular files, hidden
// ones included, byte for byte and in the file system's own order (nothing is sorted).
// Folders, pipes, sockets, devices and dangling links are left out, and none of them
// is opened. Nothing when the folder cannot be read.
std::optional<QList<QByteArray>> regularFileNames(const QString& folder);

} // namespace kv3

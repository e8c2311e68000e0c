// SPDX-License-Identifier: GPL-3.0-or-later
// The folder the window works in when it is started from a menu: "KV3 Bench" in the
// user's documents, where the automatic test's log and the print page's "Image" folder
// are relative to, since the program's own folder (under Program Files, /usr/bin) is
// not the user's to write.
#pragma once

#include <QString>

namespace kv3 {

inline const QString kUserFolderName = QStringLiteral("KV3 Bench");

// Makes documents/KV3 Bench and its Image folder where they are missing; a new Image
// folder gets a copy of each picture in samples (the package's sample pictures; none
// when empty or missing). Then makes that folder the current one. Throws Kv3Error
// "Cannot create folder "<path>"" when a folder cannot be made.
QString enterUserFolder(const QString& documents, const QString& samples);

} // namespace kv3

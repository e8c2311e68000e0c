// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderEntries.h"

#include <QDir>
#include <QFile>

namespace kv3 {

std::optional<QList<QByteArray>> regularFileNames(const QString& folder)
{
    // Windows names are UTF-16 on every disk, so Qt's listing sees them all.
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    QList<QByteArray> names;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile())
            names.append(QFile::encodeName(entry.fileName()));
    }
    return names;
}

} // namespace kv3

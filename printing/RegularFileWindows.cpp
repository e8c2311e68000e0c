// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegularFile.h"

#include <QFileInfo>

namespace kv3 {

bool openRegularFile(const QByteArray& path, QFile& file, QString& reason)
{
    const QString name = QFile::decodeName(path);
    if (!QFileInfo(name).isFile()) {
        reason = QFileInfo(name).isDir()   ? QStringLiteral("Is a directory")
                 : QFileInfo::exists(name) ? QStringLiteral("Invalid argument")
                                           : QStringLiteral("No such file or directory");
        return false;
    }
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserFolder.h"

#include "base/Kv3Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace kv3 {

namespace {

void makeFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw Kv3Error(QCoreApplication::translate("kv3::UserFolder", "Cannot create folder \"%1\"")
                           .arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString enterUserFolder(const QString& documents, const QString& samples)
{
    const QString folder = QDir(documents).absoluteFilePath(kUserFolderName);
    const QString pictures = QDir(folder).absoluteFilePath(QStringLiteral("Image"));
    const bool newPictures = !QDir(pictures).exists();
    makeFolder(pictures);
    if (newPictures && !samples.isEmpty()) {
        // A copy that fails leaves the folder without that picture: the print page
        // says so when it lists the folder, as it would for any missing picture.
        for (const QFileInfo& sample : QDir(samples).entryInfoList(QDir::Files))
            QFile::copy(sample.absoluteFilePath(), QDir(pictures).absoluteFilePath(sample.fileName()));
    }
    QDir::setCurrent(folder);
    return folder;
}

} // namespace kv3

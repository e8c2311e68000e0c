// SPDX-License-Identifier: GPL-3.0-or-later
// The test pictures offered on the print page: the bitmap files of the folder "Image"
// below the current directory, as the operator sees them in the list.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kv3 {

inline const QString kPictureFolder = QStringLiteral("Image");

// Whether the whole name matches "*.BMP": any run before ".BMP", the letters a to z
// compared without case, every other character exactly.
bool matchesBmpPattern(const QString& fileName);

// A file name as the disk has it, made readable: UTF-8 when it is valid UTF-8, else
// code page 936 (GBK), the encoding of names copied from a Chinese Windows disk, else
// UTF-8 with a replacement character for each byte that is neither.
QString readableFileName(const QByteArray& diskName);

struct PictureEntry
{
    // "Image\<name>", the name made readable: the list's text.
    QString listed;
    // The file's name in the folder, byte for byte: what the picture is loaded by.
    QByteArray diskName;

    bool operator==(const PictureEntry&) const = default;
};

// Every regular file of <currentDir>/Image (or link to one) whose name matches, hidden
// ones included, in the order the file system gives them. Folders, pipes, sockets,
// devices and dangling links are skipped, since loading one could block or fail. Throws
// Kv3Error with "The specified path is too long" when the folder's absolute path has
// 248 characters or more, and "The specified path was not found" when it is missing.
QList<PictureEntry> listPictureFolder(const QString& currentDir);

// The absolute path of <currentDir>/Image/<diskName> in the file system's own bytes.
QByteArray picturePath(const QString& currentDir, const QByteArray& diskName);

} // namespace kv3

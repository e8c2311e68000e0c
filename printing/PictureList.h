// The test pictures offered on the print page: the bitmap files of the folder "Image"
// below the current directory, as the operator sees them in the list.
#pragma once

#include <QString>
#include <QStringList>

namespace kv3 {

inline const QString kPictureFolder = QStringLiteral("Image");

// Whether the whole name matches "*.BMP": any run before ".BMP", the letters a to z
// compared without case, every other character exactly.
bool matchesBmpPattern(const QString& fileName);

// Every matching file (not folder) of <currentDir>/Image, hidden ones included, in the
// order the file system gives them, each as "Image\<name>". Throws Kv3Error with "The
// specified path is too long" when the folder's absolute path has 248 characters or
// more, and "The specified path was not found" when the folder is missing.
QStringList listPictureFolder(const QString& currentDir);

} // namespace kv3

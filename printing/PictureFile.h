// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a test picture from its file, as the picture list names it.
#pragma once

#include <QByteArray>
#include <QImage>

namespace kv3 {

// Loads the file at path (the file system's own bytes) by its extension; only ".bmp",
// in any letter case, has a loader. Throws Kv3Error with
//   "Unknown picture file extension (.%s)"  another or no extension
//   "Cannot open file "%s". %s"             the file cannot be opened, or is no regular
//                                           file (a pipe is never opened: it could block)
//   "Bitmap image is not valid"             the content is no bitmap
QImage loadPictureFile(const QByteArray& path);

} // namespace kv3

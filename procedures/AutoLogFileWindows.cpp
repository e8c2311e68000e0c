// SPDX-License-Identifier: GPL-3.0-or-later
#include "AutoLogFilePlatform.h"

#include <QFile>
#include <io.h>
#include <windows.h>

namespace kv3 {

// Windows has no file-size signal, and a saved file belongs to whoever saves it.
struct FileSizeSignalIgnored::Previous
{
};

FileSizeSignalIgnored::FileSizeSignalIgnored() = default;
FileSizeSignalIgnored::~FileSizeSignalIgnored() = default;

void keepOwner(const QSaveFile&, const QString&)
{
}

bool syncToDisk(QFile& file)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

} // namespace kv3

#include "AutoLogFilePlatform.h"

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

} // namespace kv3

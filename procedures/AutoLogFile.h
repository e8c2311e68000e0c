// The automatic test's log file, "自动测试.txt" in the current directory.
#pragma once

#include <QString>
#include <QStringList>

namespace kv3 {

inline const QString kAutoLogFileName = QStringLiteral("自动测试.txt");

// The log's text as saved: lines joined by CR LF, in the system's code page, no BOM.
QByteArray autoLogBytes(const QStringList& lines);

// Writes the lines to dir/自动测试.txt. Where the folder lets a file be made, the text
// goes to a new file that replaces the old one only once it is whole, so a crash or a
// full disk never leaves a half-written log; in a folder that does not, the old file
// is truncated and written in place. A link is written through to its target; a
// replaced file keeps its permissions and, where allowed, its owner. Throws Kv3Error
// "Cannot create file "<path>". <reason>" on failure, a file-size limit included,
// leaving no temporary file.
void saveAutoLog(const QString& dir, const QStringList& lines);

} // namespace kv3

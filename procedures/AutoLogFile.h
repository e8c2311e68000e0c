// The automatic test's log file, "自动测试.txt" in the current directory.
#pragma once

#include <QString>
#include <QStringList>

namespace kv3 {

inline const QString kAutoLogFileName = QStringLiteral("自动测试.txt");

// The log's text as saved: lines joined by CR LF, in the system's code page, no BOM.
QByteArray autoLogBytes(const QStringList& lines);

// Writes the lines to dir/自动测试.txt through a temporary file in the same folder
// that is renamed over the old one, so a crash or a full disk never leaves a
// half-written log. Throws Kv3Error "Cannot create file "<path>". <reason>" on failure,
// with the old file left as it was.
void saveAutoLog(const QString& dir, const QStringList& lines);

} // namespace kv3

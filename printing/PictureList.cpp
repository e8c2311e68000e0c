#include "PictureList.h"

#include "base/Kv3Error.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace kv3 {

namespace {

// The limit of the classic directory listing calls; kept on every system so that a
// too deep working folder gives the operator the same message everywhere.
constexpr qsizetype kMaxFolderPath = 248;

const QString kPatternTail = QStringLiteral(".BMP");

bool sameIgnoringAsciiCase(QChar a, QChar b)
{
    const auto lower = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + ('a' - 'A')) : c;
    };
    return lower(a) == lower(b);
}

} // namespace

bool matchesBmpPattern(const QString& fileName)
{
    if (fileName.size() < kPatternTail.size())
        return false;
    const qsizetype offset = fileName.size() - kPatternTail.size();
    for (qsizetype i = 0; i < kPatternTail.size(); ++i) {
        if (!sameIgnoringAsciiCase(fileName.at(offset + i), kPatternTail.at(i)))
            return false;
    }
    return true;
}

QStringList listPictureFolder(const QString& currentDir)
{
    const QString folder =
        QDir::cleanPath(QDir(currentDir).absolutePath() + QLatin1Char('/') + kPictureFolder);
    if (folder.size() >= kMaxFolderPath)
        throw Kv3Error(QStringLiteral("The specified path is too long"));
    if (!QFileInfo(folder).isDir())
        throw Kv3Error(QStringLiteral("The specified path was not found"));

    QStringList pictures;
    // No sorting flags: the iterator hands entries over in the file system's own order.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isDir() || !matchesBmpPattern(entry.fileName()))
            continue;
        pictures << kPictureFolder + QLatin1Char('\\') + entry.fileName();
    }
    return pictures;
}

} // namespace kv3

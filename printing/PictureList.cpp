// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureList.h"

#include "FolderEntries.h"
#include "base/Kv3Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <optional>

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

QString folderPath(const QString& currentDir)
{
    return QDir::cleanPath(QDir(currentDir).absolutePath() + QLatin1Char('/') + kPictureFolder);
}

// The code page gives byte values it leaves undefined (0xFF, the user-defined rows) as
// private-use characters, which no font shows: such a name is no GBK name.
bool unreadable(QChar c)
{
    return c == QChar::ReplacementCharacter || c.category() == QChar::Other_PrivateUse;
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

QString readableFileName(const QByteArray& diskName)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(diskName);
    if (!utf8.hasError())
        return asUtf8;
    QStringDecoder gbk("windows-936", QStringDecoder::Flag::Stateless);
    if (gbk.isValid()) {
        const QString asGbk = gbk.decode(diskName);
        if (!gbk.hasError() && std::none_of(asGbk.begin(), asGbk.end(), unreadable))
            return asGbk;
    }
    return asUtf8;
}

QList<PictureEntry> listPictureFolder(const QString& currentDir)
{
    const QString folder = folderPath(currentDir);
    if (folder.size() >= kMaxFolderPath)
        throw Kv3Error(QStringLiteral("The specified path is too long"));
    if (!QFileInfo(folder).isDir())
        throw Kv3Error(QStringLiteral("The specified path was not found"));

    const std::optional<QList<QByteArray>> names = regularFileNames(folder);
    if (!names)
        throw Kv3Error(QStringLiteral("The specified path was not found"));
    QList<PictureEntry> pictures;
    for (const QByteArray& diskName : *names) {
        const QString shown = readableFileName(diskName);
        if (matchesBmpPattern(shown))
            pictures.append({kPictureFolder + QLatin1Char('\\') + shown, diskName});
    }
    return pictures;
}

QByteArray picturePath(const QString& currentDir, const QByteArray& diskName)
{
    return QFile::encodeName(folderPath(currentDir)) + '/' + diskName;
}

} // namespace kv3

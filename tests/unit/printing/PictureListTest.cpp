// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PictureList.h"

#include "base/Kv3Error.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv3;

namespace kv3 {

void PrintTo(const PictureEntry& entry, std::ostream* os)
{
    *os << '"' << entry.listed.toStdString() << "\" (" << entry.diskName.toHex(' ').constData() << ')';
}

} // namespace kv3

namespace {

struct NameCase
{
    const char* name;
    bool matches;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

class BmpPattern : public ::testing::TestWithParam<NameCase>
{
};

// Names as the folder's own enumeration gives them, to show that nothing reorders them.
QStringList enumerationOrder(const QString& folder)
{
    QStringList names;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    while (dirent* entry = readdir(dir))
        names << QFile::decodeName(entry->d_name);
    closedir(dir);
    return names;
}

QString errorOf(const QString& currentDir)
{
    try {
        listPictureFolder(currentDir);
    } catch (const Kv3Error& error) {
        return error.message();
    }
    return {};
}

// QFile takes a name as text; a name that is no valid text must go to the system as is.
void createByBytes(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << path.toHex().constData();
    ::close(fd);
}

class PictureFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Image")));
    }
    void touch(const QString& name) { ASSERT_TRUE(QFile(image() + '/' + name).open(QIODevice::WriteOnly)); }
    QString image() const { return root.path() + QStringLiteral("/Image"); }

    QTemporaryDir root;
};

} // namespace

TEST_P(BmpPattern, WholeNameMustEndInDotBmp)
{
    EXPECT_EQ(matchesBmpPattern(QString::fromUtf8(GetParam().name)), GetParam().matches) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, BmpPattern,
                         ::testing::Values(NameCase{"a.BMP", true}, NameCase{"b.bmp", true},
                                           NameCase{"MiXeD.bMp", true}, NameCase{".BMP", true},
                                           NameCase{"图案.BMP", true}, NameCase{"two.dots.bmp", true},
                                           NameCase{"x.BMPX", false}, NameCase{"x.BM", false},
                                           NameCase{"BMP", false}, NameCase{"xBMP", false},
                                           NameCase{"x.bmp ", false}, NameCase{"", false},
                                           // Only a to z fold: the dotless i is no I, a full-width P no P.
                                           NameCase{"x.bmＰ", false}));

TEST_F(PictureFolder, ListsMatchingRegularFilesInEnumerationOrder)
{
    for (const char* name : {"a.BMP", "b.bmp", "x.BMPX", ".BMP", ".x.bmp", "notes.txt"})
        touch(QString::fromLatin1(name));
    const QByteArray folder = QFile::encodeName(image());
    ASSERT_TRUE(QDir(image()).mkdir(QStringLiteral("c.BMP")));
    // Only a regular file, or a link ending at one, can be loaded without blocking.
    ASSERT_EQ(symlink("c.BMP", folder + "/d.BMP"), 0);
    ASSERT_EQ(symlink("a.BMP", folder + "/l.BMP"), 0);
    ASSERT_EQ(symlink("gone.bmp", folder + "/dangling.BMP"), 0);
    ASSERT_EQ(mkfifo(folder + "/A.BMP", 0600), 0);
    ASSERT_EQ(symlink("A.BMP", folder + "/pipe-link.bmp"), 0);

    QList<PictureEntry> expected;
    for (const QString& name : enumerationOrder(image())) {
        if (QStringList{"a.BMP", "b.bmp", ".BMP", ".x.bmp", "l.BMP"}.contains(name))
            expected.append({QStringLiteral("Image\\") + name, QFile::encodeName(name)});
    }
    EXPECT_EQ(listPictureFolder(root.path()), expected);
    EXPECT_EQ(expected.size(), 5);
}

// Names copied from other systems' disks are listed too, shown as readably as can be,
// and kept byte for byte to load them by.
TEST_F(PictureFolder, ListsNamesThatAreNotUtf8ByTheirBytes)
{
    const QList<QByteArray> names{"\xb2\xe2\xca\xd4.BMP", "\xff\xfe.bmp", "\xe5\x9b\xbe.bmp"};
    // Qt's own removal of the folder does not see these names either.
    const auto removeThem = qScopeGuard([&] {
        for (const QByteArray& name : names)
            ::unlink(QFile::encodeName(image()) + '/' + name);
    });
    for (const QByteArray& name : names)
        createByBytes(QFile::encodeName(image()) + '/' + name);

    QList<PictureEntry> listed = listPictureFolder(root.path());
    std::sort(listed.begin(), listed.end(),
              [](const PictureEntry& a, const PictureEntry& b) { return a.diskName < b.diskName; });
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[0], (PictureEntry{QStringLiteral("Image\\测试.BMP"), names[0]}));
    EXPECT_EQ(listed[1], (PictureEntry{QStringLiteral("Image\\图.bmp"), names[2]}));
    EXPECT_EQ(listed[2], (PictureEntry{QStringLiteral("Image\\\uFFFD\uFFFD.bmp"), names[1]}));
    for (const PictureEntry& entry : listed)
        EXPECT_EQ(access(picturePath(root.path(), entry.diskName).constData(), R_OK), 0);
}

struct ReadableCase
{
    const char* name;
    QByteArray disk;
    QString shown;
};

void PrintTo(const ReadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadableName : public ::testing::TestWithParam<ReadableCase>
{
};

TEST_P(ReadableName, ShowsTheNameInTheEncodingItIsValidIn)
{
    EXPECT_EQ(readableFileName(GetParam().disk).toStdString(), GetParam().shown.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReadableName,
    ::testing::Values(ReadableCase{"Ascii", "a.BMP", QStringLiteral("a.BMP")},
                      ReadableCase{"Utf8", "\xe5\x9b\xbe\xe6\xa1\x88.bmp", QStringLiteral("图案.bmp")},
                      ReadableCase{"Gbk", "\xcd\xbc\xb0\xb8.bmp", QStringLiteral("图案.bmp")},
                      // 0x80 is the euro sign in code page 936, as on Windows.
                      ReadableCase{"GbkEuro", "\x80.bmp", QStringLiteral("€.bmp")},
                      ReadableCase{"Neither", "a\xff.bmp", QStringLiteral("a\uFFFD.bmp")},
                      ReadableCase{"LoneLeadByte", "\xe5", QStringLiteral("\uFFFD")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureFolder, EmptyFolderGivesEmptyList)
{
    EXPECT_TRUE(listPictureFolder(root.path()).isEmpty());
}

TEST_F(PictureFolder, RelativeCurrentDirectoryIsResolved)
{
    touch(QStringLiteral("a.BMP"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    const QList<PictureEntry> listed = listPictureFolder(QStringLiteral("."));
    QDir::setCurrent(previous);
    EXPECT_EQ(listed, (QList<PictureEntry>{{QStringLiteral("Image\\a.BMP"), "a.BMP"}}));
}

TEST(PictureFolderErrors, MissingFolderAndTooLongPath)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(errorOf(root.path()), QStringLiteral("The specified path was not found"));

    // Pads the current directory so that "<dir>/Image" has exactly the given length.
    const auto dirGivingFolderLength = [&](qsizetype length) {
        const qsizetype padding = length - root.path().size() - qsizetype(sizeof("/x/Image") - 1);
        return root.path() + QStringLiteral("/x") + QString(padding, QLatin1Char('p'));
    };
    EXPECT_EQ(errorOf(dirGivingFolderLength(247)), QStringLiteral("The specified path was not found"));
    EXPECT_EQ(errorOf(dirGivingFolderLength(248)), QStringLiteral("The specified path is too long"));

    // The length is checked before the folder is looked at, so an existing one fails too.
    const QString longDir = dirGivingFolderLength(250);
    ASSERT_TRUE(QDir().mkpath(longDir + QStringLiteral("/Image")));
    EXPECT_EQ(errorOf(longDir), QStringLiteral("The specified path is too long"));
}

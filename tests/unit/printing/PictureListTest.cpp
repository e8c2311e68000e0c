#include "printing/PictureList.h"

#include "link/Kv3Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <gtest/gtest.h>

using namespace kv3;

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

TEST_F(PictureFolder, ListsMatchingFilesInEnumerationOrderAndSkipsFolders)
{
    for (const char* name : {"a.BMP", "b.bmp", "x.BMPX", ".BMP", ".x.bmp", "notes.txt"})
        touch(QString::fromLatin1(name));
    ASSERT_TRUE(QDir(image()).mkdir(QStringLiteral("c.BMP")));
    ASSERT_TRUE(QFile::link(image() + QStringLiteral("/c.BMP"), image() + QStringLiteral("/d.BMP")));

    QStringList expected;
    for (const QString& name : enumerationOrder(image())) {
        if (QStringList{"a.BMP", "b.bmp", ".BMP", ".x.bmp"}.contains(name))
            expected << QStringLiteral("Image\\") + name;
    }
    EXPECT_EQ(listPictureFolder(root.path()), expected);
    EXPECT_EQ(expected.size(), 4);
}

TEST_F(PictureFolder, EmptyFolderGivesEmptyList)
{
    EXPECT_TRUE(listPictureFolder(root.path()).isEmpty());
}

TEST_F(PictureFolder, RelativeCurrentDirectoryIsResolved)
{
    touch(QStringLiteral("a.BMP"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    const QStringList listed = listPictureFolder(QStringLiteral("."));
    QDir::setCurrent(previous);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Image\\a.BMP")});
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PictureFile.h"

#include "base/Kv3Error.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace kv3;

namespace {

// A load that blocks (on a pipe with no writer) would hang the run; it is released by
// opening the pipe's other end, and counts as a failure.
constexpr std::chrono::seconds kLoadLimit{10};

struct Outcome
{
    QSize size;
    QString error;
    bool blocked = false;
};

Outcome load(const QByteArray& path)
{
    std::packaged_task<Outcome()> task([path] {
        try {
            return Outcome{loadPictureFile(path).size(), {}};
        } catch (const Kv3Error& error) {
            return Outcome{{}, error.message()};
        }
    });
    std::future<Outcome> result = task.get_future();
    std::thread loader(std::move(task));
    bool blocked = false;
    if (result.wait_for(kLoadLimit) != std::future_status::ready) {
        blocked = true;
        const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    loader.join();
    Outcome outcome = result.get();
    outcome.blocked = blocked;
    return outcome;
}

// Written by the path's bytes: QFile takes a name as text, and some names are not.
void writeFile(const QByteArray& path, const QByteArray& content)
{
    QFile file;
    ASSERT_TRUE(file.open(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600),
                          QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    ASSERT_EQ(file.write(content), content.size());
}

void writeBitmap(const QByteArray& path, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    QByteArray content;
    QBuffer buffer(&content);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "BMP"));
    writeFile(path, content);
}

// A one-bit bitmap of size whose pixel rows are all there (zero, as a sparse file).
void writeMonoBitmapHeader(const QByteArray& path, QSize size)
{
    const qint64 stride = ((size.width() + 31) / 32) * 4;
    const qint64 offset = 14 + 40 + 8;
    QByteArray head(offset, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, reinterpret_cast<uchar*>(head.data()) + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, reinterpret_cast<uchar*>(head.data()) + at); };
    head[0] = 'B';
    head[1] = 'M';
    put32(2, static_cast<quint32>(offset + stride * size.height()));
    put32(10, offset);
    put32(14, 40);
    put32(18, size.width());
    put32(22, size.height());
    put16(26, 1);
    put16(28, 1);
    put32(46, 2);
    head[offset - 4] = head[offset - 3] = head[offset - 2] = char(0xFF); // palette 1 white
    writeFile(path, head);
    ASSERT_EQ(::truncate(path.constData(), offset + stride * size.height()), 0);
}

// The first bytes of a valid bitmap, as a copy that was cut off.
void writeTruncatedBitmap(const QByteArray& path, QSize size, qsizetype keep)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray content;
    QBuffer buffer(&content);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "BMP"));
    ASSERT_GT(content.size(), keep);
    writeFile(path, content.left(keep));
}

void copyShippedPicture(const QByteArray& path)
{
    QFile shipped(qEnvironmentVariable("KV3_TEST_DATA") + QStringLiteral("/../../packaging/Image/TEST.BMP"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << shipped.fileName().toStdString();
    writeFile(path, shipped.readAll());
}

void writeText(const QByteArray& path, const QByteArray& text)
{
    writeFile(path, text);
}

const QSize kSize{5, 4};

struct LoadCase
{
    const char* name;
    QByteArray file;
    std::function<void(const QByteArray& path)> make;
    QSize size;    // when it loads
    QString error; // else the message, or its start before the reason
    bool errorIsPrefix;
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PictureLoad : public ::testing::TestWithParam<LoadCase>
{
};

} // namespace

TEST_P(PictureLoad, LoadsBitmapsByTheirDiskNameAndNeverBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + GetParam().file;
    // Qt's own removal of the folder does not see a name that is no UTF-8.
    const auto removeIt = qScopeGuard([&] { ::unlink(path.constData()); });
    GetParam().make(path);

    const Outcome outcome = load(path);

    EXPECT_FALSE(outcome.blocked);
    EXPECT_EQ(outcome.size, GetParam().size) << outcome.error.toStdString();
    const QString error = QString(GetParam().error).replace(QStringLiteral("%path"), dir.path() + u'/');
    if (GetParam().errorIsPrefix) {
        EXPECT_TRUE(outcome.error.startsWith(error) && outcome.error.size() > error.size())
            << outcome.error.toStdString();
    } else {
        EXPECT_EQ(outcome.error.toStdString(), error.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureLoad,
    ::testing::Values(
        LoadCase{"Bitmap", "p.bmp", [](const QByteArray& p) { writeBitmap(p, kSize); }, kSize, {}, false},
        LoadCase{"UpperCaseExtension",
                 "P.BMP",
                 [](const QByteArray& p) { writeBitmap(p, kSize); },
                 kSize,
                 {},
                 false},
        LoadCase{"GbkName",
                 "\xb2\xe2\xca\xd4.BMP",
                 [](const QByteArray& p) { writeBitmap(p, kSize); },
                 kSize,
                 {},
                 false},
        LoadCase{"LinkToBitmap",
                 "l.bmp",
                 [](const QByteArray& p) {
                     writeBitmap(p + ".target", kSize);
                     ASSERT_EQ(symlink(p + ".target", p), 0);
                 },
                 kSize,
                 {},
                 false},
        LoadCase{"OtherExtension",
                 "p.png",
                 [](const QByteArray& p) { writeBitmap(p, kSize); },
                 {},
                 QStringLiteral("Unknown picture file extension (.png)"),
                 false},
        LoadCase{"NoExtension",
                 "picture",
                 [](const QByteArray& p) { writeBitmap(p, kSize); },
                 {},
                 QStringLiteral("Unknown picture file extension (.)"),
                 false},
        LoadCase{"NotABitmap",
                 "x.bmp",
                 [](const QByteArray& p) { writeText(p, "BM\x10garbage"); },
                 {},
                 QStringLiteral("Bitmap image is not valid"),
                 false},
        LoadCase{"Truncated",
                 "t.bmp",
                 [](const QByteArray& p) {
                     writeTruncatedBitmap(p, {100, 100}, 4000);
                 },
                 {},
                 QStringLiteral("Bitmap image is truncated"),
                 false},
        LoadCase{"ValidButHuge",
                 "h.bmp",
                 [](const QByteArray& p) {
                     writeMonoBitmapHeader(p, {20000, 20000});
                 },
                 {},
                 QStringLiteral("Bitmap image is too large (20000 × 20000 pixels)"),
                 false},
        LoadCase{"MonoBitmap",
                 "m.bmp",
                 [](const QByteArray& p) {
                     writeMonoBitmapHeader(p, {576, 8});
                 },
                 {576, 8},
                 {},
                 false},
        // The receipt test pattern that ships in the Image folder: one dot per pixel
        // across an 80 mm printer's 576 dots.
        LoadCase{"ShippedTestPicture",
                 "TEST.BMP",
                 [](const QByteArray& p) { copyShippedPicture(p); },
                 {576, 320},
                 {},
                 false},
        LoadCase{"Missing",
                 "gone.bmp",
                 [](const QByteArray&) {},
                 {},
                 QStringLiteral("Cannot open file \"%pathgone.bmp\". "),
                 true},
        LoadCase{"Pipe",
                 "A.BMP",
                 [](const QByteArray& p) { ASSERT_EQ(mkfifo(p, 0600), 0); },
                 {},
                 QStringLiteral("Cannot open file \"%pathA.BMP\". "),
                 true},
        LoadCase{"Folder",
                 "c.BMP",
                 [](const QByteArray& p) { ASSERT_EQ(mkdir(p, 0700), 0); },
                 {},
                 QStringLiteral("Cannot open file \"%pathc.BMP\". "),
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

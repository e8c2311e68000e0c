// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/FrameChecksum.h"
#include "link/Requests.h"

#include <QStringDecoder>
#include <gtest/gtest.h>
#include <vector>

using kv3::ByteBuffer;

namespace {

ByteBuffer bytes(std::initializer_list<int> values)
{
    ByteBuffer b;
    for (int v : values)
        b.push_back(static_cast<uint8_t>(v));
    return b;
}

ByteBuffer head(const ByteBuffer& b, size_t n)
{
    return ByteBuffer(b.begin(), b.begin() + static_cast<long>(std::min(n, b.size())));
}

bool zeroFrom(const ByteBuffer& b, size_t from)
{
    for (size_t i = from; i < b.size(); ++i)
        if (b[i] != 0)
            return false;
    return true;
}

} // namespace

TEST(FrameChecksum, ShortCountsReadNothingAndGiveZero)
{
    EXPECT_EQ(kv3::FrameChecksum(nullptr, 0), 0x00);
    EXPECT_EQ(kv3::FrameChecksum(nullptr, -5), 0x00);
    const uint8_t three[] = {0x20, 0x00, 0x31};
    EXPECT_EQ(kv3::FrameChecksum(three, 3), 0x00); // count 3 does not give buffer[2]
}

TEST(FrameChecksum, WorkedExamples)
{
    const ByteBuffer rfid = bytes({0x02, 0x20, 0x00, 0x31, 0x00});
    EXPECT_EQ(kv3::FrameChecksum(rfid.data(), 4), 0xCE);
    EXPECT_EQ(kv3::FrameChecksum(kv3::EmptyTextFrame.data(), 6), 0xE6);
    const ByteBuffer four = bytes({0, 0, 0x5A, 0x33});
    EXPECT_EQ(kv3::FrameChecksum(four.data(), 4), static_cast<uint8_t>(~(0x5A ^ 0x33)));
}

TEST(Requests, FixedFramesByteForByteWithZeroFill)
{
    struct Row
    {
        const char* name;
        ByteBuffer request;
        ByteBuffer frame;
    };
    const std::vector<Row> rows = {
        {"rfid", kv3::rfidRequest(41, 1), bytes({0x20, 0x00, 0x31, 0x00, 0xCE, 0x03})},
        {"ibutton", kv3::ibuttonRequest(41, 1), bytes({0x20, 0x00, 0x1A, 0x00, 0xE5, 0x03})},
        {"track1", kv3::trackRequest(41, 1, 0x01), bytes({0x20, 0x00, 0x1B, 0x01, 0x01, 0xE4, 0x03})},
        {"track2", kv3::trackRequest(41, 1, 0x02), bytes({0x20, 0x00, 0x1B, 0x01, 0x02, 0xE7, 0x03})},
        {"track3", kv3::trackRequest(41, 1, 0x04), bytes({0x20, 0x00, 0x1B, 0x01, 0x04, 0xE1, 0x03})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.request.size(), 41u);
        EXPECT_EQ(row.request[0], 0x01);
        EXPECT_EQ(ByteBuffer(row.request.begin() + 1,
                             row.request.begin() + 1 + static_cast<long>(row.frame.size())),
                  row.frame);
        EXPECT_TRUE(zeroFrom(row.request, 1 + row.frame.size()));
    }
    EXPECT_EQ(ByteBuffer(kv3::EmptyTextFrame.begin(), kv3::EmptyTextFrame.end()),
              bytes({0x20, 0x00, 0x1F, 0x02, 0x08, 0x0C, 0xE6, 0x03}));
}

TEST(Requests, TrackMaskRewriteMatchesAFreshRequestAndShortReportsAreCut)
{
    ByteBuffer request = kv3::trackRequest(41, 7, 0x01);
    kv3::setTrackMask(request, 0x04);
    EXPECT_EQ(request, kv3::trackRequest(41, 7, 0x04));

    // An output report shorter than the frame keeps its own length.
    EXPECT_EQ(kv3::rfidRequest(4, 9), bytes({0x09, 0x20, 0x00, 0x31}));
    ByteBuffer shortTrack = kv3::trackRequest(6, 1, 0x01);
    kv3::setTrackMask(shortTrack, 0x02);
    EXPECT_EQ(shortTrack, bytes({0x01, 0x20, 0x00, 0x1B, 0x01, 0x02}));
    EXPECT_TRUE(kv3::ibuttonRequest(0, 1).empty());
}

TEST(GuestCmd, DisplayFrames)
{
    struct Row
    {
        QString text;
        ByteBuffer frame;
    };
    const std::vector<Row> rows = {
        {QStringLiteral("欢迎光临"), bytes({0x20, 0x00, 0x1F, 0x0C, 0x08, 0x1B, 0x74, 0x01, 0xBB, 0xB6, 0xD3,
                                            0xAD, 0xB9, 0xE2, 0xC1, 0xD9, 0xBA, 0x03})},
        {QStringLiteral("abc"),
         bytes({0x20, 0x00, 0x1F, 0x08, 0x08, 0x1B, 0x74, 0x01, 0x61, 0x62, 0x63, 0x00, 0xEE, 0x03})},
        {QStringLiteral(" \tabc\r\n "),
         bytes({0x20, 0x00, 0x1F, 0x08, 0x08, 0x1B, 0x74, 0x01, 0x61, 0x62, 0x63, 0x00, 0xEE, 0x03})},
        {QString(), bytes({0x20, 0x00, 0x1F, 0x04, 0x08, 0x1B, 0x74, 0x01, 0x82, 0x03})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(kv3::GuestCmd(row.text, 8), row.frame);
    }
}

TEST(GuestCmd, GbkBytesAndSubstitutes)
{
    // Ideographic space is not trimmed; a character GBK lacks becomes '?'.
    const ByteBuffer ideographic = kv3::GuestCmd(QStringLiteral("\u3000"), 8);
    EXPECT_EQ(head(ByteBuffer(ideographic.begin() + 8, ideographic.end()), 2), bytes({0xA1, 0xA1}));
    const ByteBuffer thai = kv3::GuestCmd(QStringLiteral("\u0E01"), 8);
    EXPECT_EQ(thai[8], 0x3F);
    EXPECT_EQ(thai[9], 0x00); // fill byte
    EXPECT_EQ(thai[3], 0x06); // data length counts the fill byte
    const ByteBuffer euro = kv3::GuestCmd(QStringLiteral("€a"), 8);
    EXPECT_EQ(euro[8], 0x80);
}

// The GBK converter drops what Unicode calls ignorable (soft hyphen, zero-width and
// direction marks, variation selectors, byte order mark, U+FFF0..FFF8) and surrogates
// without their partner; each must still become the code page's '?'.
TEST(GuestCmd, CharactersTheConverterDropsBecomeQuestionMarks)
{
    struct Row
    {
        QString text;
        ByteBuffer gbk;
    };
    const std::vector<Row> rows = {
        {QStringLiteral("\u00AD"), bytes({0x3F})},
        {QStringLiteral("a\u200Bb"), bytes({0x61, 0x3F, 0x62})},
        {QStringLiteral("\uFEFF"), bytes({0x3F})},
        {QStringLiteral("\uFFF8"), bytes({0x3F})},
        {QStringLiteral("a\uFE0F"), bytes({0x61, 0x3F})},
        {QStringLiteral("a") + QChar(0xD800), bytes({0x61, 0x3F})},
        {QStringLiteral("a") + QChar(0xD800) + u'b', bytes({0x61, 0x3F, 0x62})},
        {QString(QChar(0xDC00)) + u'b', bytes({0x3F, 0x62})},
        {QStringLiteral("\U0001F600"), bytes({0x3F})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        const ByteBuffer frame = kv3::GuestCmd(row.text, 8);
        const size_t n = row.gbk.size();
        EXPECT_EQ(frame.size(), n + 10 + n % 2);
        EXPECT_EQ(head(ByteBuffer(frame.begin() + 8, frame.end()), n), row.gbk);
        // Sent as a text frame, never as the empty-text frame, and whole even in a report
        // that holds it exactly.
        const ByteBuffer request =
            kv3::displayRequest(static_cast<uint16_t>(frame.size() + 1), 1, 2, row.text);
        EXPECT_EQ(request[0], 2);
        EXPECT_EQ(ByteBuffer(request.begin() + 1, request.end()), frame);
    }
}

TEST(DisplayRequest, EmptyAndBlankTextSendTheEmptyFrameUnderTheCount8Id)
{
    for (const QString& text : {QString(), QStringLiteral("   \t ")}) {
        const ByteBuffer request = kv3::displayRequest(41, 1, 2, text);
        ASSERT_EQ(request.size(), 41u);
        EXPECT_EQ(request[0], 1);
        EXPECT_EQ(ByteBuffer(request.begin() + 1, request.begin() + 9),
                  ByteBuffer(kv3::EmptyTextFrame.begin(), kv3::EmptyTextFrame.end()));
        EXPECT_TRUE(zeroFrom(request, 9));
    }
}

TEST(DisplayRequest, ThirtyBytesFillTheReportExactly)
{
    const QString text = QString(15, QChar(0x6B22)); // 15 double-byte characters
    const ByteBuffer request = kv3::displayRequest(41, 1, 2, text);
    EXPECT_EQ(request[0], 2);
    const ByteBuffer frame = kv3::GuestCmd(text, 8);
    ASSERT_EQ(frame.size(), 40u);
    EXPECT_EQ(ByteBuffer(request.begin() + 1, request.end()), frame);
}

TEST(DisplayRequest, LongTextIsCutAtACharacterBoundarySoTheFrameFits)
{
    struct Row
    {
        QString text;
        QString kept;
    };
    const QString twenty = QString(20, QChar(0x6B22));
    const std::vector<Row> rows = {
        {twenty, QString(15, QChar(0x6B22))},
        // one single-byte letter first: 1 + 2k bytes plus a fill byte must fit in 30
        {QStringLiteral("a") + twenty, QStringLiteral("a") + QString(14, QChar(0x6B22))},
        {QString(50, QChar(u'x')), QString(30, QChar(u'x'))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(kv3::fitDisplayText(row.text, 40), row.kept);
        const ByteBuffer request = kv3::displayRequest(41, 1, 2, row.text);
        ASSERT_EQ(request.size(), 41u);
        const ByteBuffer frame = kv3::GuestCmd(row.kept, 8);
        ASSERT_LE(frame.size(), 40u);
        EXPECT_EQ(ByteBuffer(request.begin() + 1, request.begin() + 1 + static_cast<long>(frame.size())),
                  frame);
        EXPECT_EQ(frame.back(), 0x03);
    }
    // A report too small for any text frame never gets a write past its end.
    EXPECT_EQ(kv3::displayRequest(5, 1, 2, QStringLiteral("abc")).size(), 5u);
    EXPECT_TRUE(kv3::displayRequest(0, 1, 2, QStringLiteral("abc")).empty());
}

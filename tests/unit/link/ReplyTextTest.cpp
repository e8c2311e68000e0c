// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ReplyParsing.h"
#include "link/ReplyTrace.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<uint8_t> reply(std::initializer_list<int> head, size_t size = 64)
{
    std::vector<uint8_t> data(size, 0);
    size_t i = 0;
    for (int v : head)
        data[i++] = static_cast<uint8_t>(v);
    return data;
}

} // namespace

TEST(HexDump, PairsBlanksAndLineBreaks)
{
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A, 0xAB};
    EXPECT_EQ(kv3::hexDump(data.data(), 0), QString());
    EXPECT_EQ(kv3::hexDump(data.data() + 10, 1), QStringLiteral("AB "));
    EXPECT_EQ(kv3::hexDump(data.data(), 8), QStringLiteral("01 02 03 04 05 06 07 08 \r\n"));
    EXPECT_EQ(kv3::hexDump(data.data(), 9), QStringLiteral("01 02 03 04 05 06 07 08 \r\n09 "));
}

// The trace and the track text read count bytes of a buffer of InputReportByteLength - 1.
TEST(BoundedReportCount, NeverMoreThanTheReadingBufferHolds)
{
    struct Row
    {
        int32_t reportCount;
        uint16_t inputReportByteLength;
        int bounded;
    };
    const std::vector<Row> rows = {
        {10, 65, 10}, {64, 65, 64}, {100, 65, 64}, // narrow value fields: more fields than data bytes
        {5, 1, 0},    {5, 0, 0},                   // a device without input reports
        {-3, 65, 0},  {0, 65, 0},   {65535, 65535, 65534},
    };
    for (const Row& row : rows)
        EXPECT_EQ(kv3::boundedReportCount(row.reportCount, row.inputReportByteLength), row.bounded)
            << row.reportCount << " of " << row.inputReportByteLength;
}

TEST(TraceEntry, WorkedExampleAndEmptyDump)
{
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A};
    EXPECT_EQ(kv3::traceEntry(QStringLiteral("D T"), 0x05, 10, kv3::hexDump(data.data(), 10)),
              QStringLiteral("D T:\r\nReportID: 05  ReportCount: 10\r\n01 02 03 04 05 06 07 08 \r\n09 0A "));
    EXPECT_EQ(kv3::traceEntry(QStringLiteral("100%1"), 0xAB, 0, QString()),
              QStringLiteral("100%1:\r\nReportID: AB  ReportCount: 0\r\n"));
}

TEST(CardReply, NumbersAndText)
{
    struct Row
    {
        std::vector<int> number;
        const char* text;
    };
    const std::vector<Row> rows = {
        {{0xFF, 0xFF, 0xFF, 0xFF}, "FF,FF,FF,FF,\r\n-1"},
        {{0x80, 0x00, 0x00, 0x00}, "80,00,00,00,\r\n-2147483648"},
        {{0x7F, 0xFF, 0xFF, 0xFF}, "7F,FF,FF,FF,\r\n2147483647"},
        {{0x9A, 0x12, 0x34, 0x56}, "9A,12,34,56,\r\n-1710082986"},
        {{0x00, 0x12, 0x34, 0x56}, "00,12,34,56,\r\n1193046"},
        {{0x00, 0x00, 0x00, 0x00}, "00,00,00,00,\r\n0"},
        {{0xAB, 0x00, 0x00, 0x01}, "AB,00,00,01,\r\n-1426063359"},
    };
    for (const Row& row : rows) {
        const auto data =
            reply({0x11, 0x00, 0x04, row.number[0], row.number[1], row.number[2], row.number[3]});
        const kv3::ReplyBytes bytes(data.data(), data.size());
        EXPECT_TRUE(kv3::isCardReadReply(bytes));
        EXPECT_EQ(kv3::cardText(bytes), QString::fromLatin1(row.text));
    }
    const auto fail = reply({0x00, 0x00, 0x05});
    EXPECT_FALSE(kv3::isCardReadReply(kv3::ReplyBytes(fail.data(), fail.size())));
    const auto fail2 = reply({0x00, 0x01, 0x04});
    EXPECT_FALSE(kv3::isCardReadReply(kv3::ReplyBytes(fail2.data(), fail2.size())));
}

TEST(ReplyBytes, BytesBeyondTheBufferReadAsZero)
{
    const uint8_t two[] = {0x00, 0x00};
    const kv3::ReplyBytes bytes(two, 2);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[6], 0);
    EXPECT_FALSE(kv3::isCardReadReply(bytes)); // Data[2] reads 0x00, not 0x04
    EXPECT_EQ(kv3::cardText(kv3::ReplyBytes(nullptr, 100)), QStringLiteral("00,00,00,00,\r\n0"));
    EXPECT_EQ(kv3::trackText(kv3::ReplyBytes(two, 2), 40), QString());
}

TEST(TrackText, PrintableBytesTrimmedAndCountRule)
{
    const auto worked = reply({0x20, 0x3B, 0x31, 0x32, 0x00, 0x33, 0x3F});
    const kv3::ReplyBytes bytes(worked.data(), worked.size());
    EXPECT_FALSE(kv3::isTraceOnlyTrackReply(bytes));
    EXPECT_EQ(kv3::trackText(bytes, 37), QStringLiteral(";12 3?"));
    EXPECT_EQ(kv3::trackText(bytes, 36), QStringLiteral("Fail"));
    EXPECT_EQ(kv3::trackText(bytes, 0), QStringLiteral("Fail"));

    const auto edges = reply({0x21, 0x7F, 0x80, 0xFF, 0x1F, 0x7E});
    EXPECT_EQ(kv3::trackText(kv3::ReplyBytes(edges.data(), edges.size()), 37), QStringLiteral("!    ~"));
    const auto unprintable = reply({0x01, 0x80, 0x7F});
    EXPECT_EQ(kv3::trackText(kv3::ReplyBytes(unprintable.data(), unprintable.size()), 64), QString());

    for (int second : {0x1B, 0x00}) {
        const auto only = reply({0x41, second, 0x41});
        EXPECT_TRUE(kv3::isTraceOnlyTrackReply(kv3::ReplyBytes(only.data(), only.size())));
    }
    EXPECT_EQ(kv3::ReportBytesToText(worked.data(), 0, 0), QString());
}

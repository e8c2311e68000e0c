// SPDX-License-Identifier: GPL-3.0-or-later
// Any text for the customer display, in any output report length: the request is
// exactly the report long, a frame that is sent is whole (it ends in 03 inside the
// report), a cut text is the longest that fits, and every display frame follows the
// length rule L = n + 10 (+1 when n is odd) with its checksum.
//
// Input: report length (16 bits), text form (UTF-8 or UTF-16), the two report IDs, a
// display selector, then the text.
#include "FuzzInput.h"
#include "link/Requests.h"

#include <QStringEncoder>
#include <algorithm>

namespace {

using kv3::ByteBuffer;

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// The code point of text that starts at i: one or two code units.
QString codePointAt(const QString& text, qsizetype i)
{
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return text.mid(i, pair ? 2 : 1);
}

// Code page 936 as the terminal gets it: every code point gives at least one byte,
// '?' for what the code page lacks.
QByteArray gbk(const QString& text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        const QString ch = codePointAt(text, i);
        QStringEncoder encoder("windows-936");
        const QByteArray one = encoder.encode(ch);
        bytes += one.isEmpty() ? QByteArray("?") : one;
        i += ch.size();
    }
    return bytes;
}

// The fold over bytes 2 .. count-1, written out from its closed form: the XOR of the
// covered bytes, complemented when their number is even.
uint8_t checksum(const ByteBuffer& frame, size_t count)
{
    uint8_t x = 0;
    for (size_t i = 2; i < count; ++i)
        x ^= frame[i];
    return (count - 2) % 2 == 0 ? static_cast<uint8_t>(~x) : x;
}

void checkFrame(const QString& text, int32_t selector)
{
    const ByteBuffer frame = kv3::GuestCmd(text, selector);
    const QByteArray bytes = gbk(trimmed(text));
    const size_t n = static_cast<size_t>(bytes.size());
    const size_t length = n + 10 + n % 2;
    FUZZ_CHECK(frame.size() == length);
    FUZZ_CHECK(frame[0] == 0x20 && frame[1] == 0x00 && frame[2] == 0x1F);
    FUZZ_CHECK(frame[3] == static_cast<uint8_t>(length - 6));
    FUZZ_CHECK(frame[4] == static_cast<uint8_t>(selector));
    FUZZ_CHECK(frame[5] == 0x1B && frame[6] == 0x74 && frame[7] == 0x01);
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), frame.begin() + 8,
                          [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
    if (n % 2)
        FUZZ_CHECK(frame[8 + n] == 0x00);
    FUZZ_CHECK(frame[length - 2] == checksum(frame, length - 2));
    FUZZ_CHECK(frame[length - 1] == 0x03);
}

bool zeroFrom(const ByteBuffer& b, size_t from)
{
    return std::all_of(b.begin() + static_cast<qsizetype>(std::min(from, b.size())), b.end(),
                       [](uint8_t v) { return v == 0; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint16_t reportLength = in.u16();
    const bool utf16 = in.byte() & 1;
    const uint8_t id8 = in.byte();
    const uint8_t id40 = in.byte();
    const int32_t selector = in.i32();
    const QString text = fuzz::text(in.rest(), utf16);

    checkFrame(text, selector);

    const ByteBuffer request = kv3::displayRequest(reportLength, id8, id40, text);
    FUZZ_CHECK(request.size() == reportLength);
    if (reportLength == 0)
        return 0;
    const size_t room = reportLength - 1u;

    const QString whole = trimmed(text);
    const QString fitted = kv3::fitDisplayText(text, room);
    FUZZ_CHECK(whole.startsWith(fitted));
    // The cut keeps all that fits: the next character that would be sent (past any
    // run that trimming drops) makes the frame too long.
    if (fitted != whole) {
        qsizetype next = fitted.size();
        while (whole[next].unicode() <= 0x20)
            ++next;
        const QString longer = whole.left(next) + codePointAt(whole, next);
        FUZZ_CHECK(kv3::GuestCmd(longer, kv3::kDisplaySelectorRy6).size() > room);
    }
    // No character takes more than four GBK bytes, so a 14-byte room holds a frame.
    if (!whole.isEmpty() && room >= 14)
        FUZZ_CHECK(!fitted.isEmpty());

    if (fitted.isEmpty()) {
        FUZZ_CHECK(request[0] == id8);
        const size_t shown = std::min(room, kv3::EmptyTextFrame.size());
        FUZZ_CHECK(std::equal(kv3::EmptyTextFrame.begin(), kv3::EmptyTextFrame.begin() + shown,
                              request.begin() + 1));
        FUZZ_CHECK(zeroFrom(request, 1 + shown));
        return 0;
    }
    const ByteBuffer frame = kv3::GuestCmd(fitted, kv3::kDisplaySelectorRy6);
    FUZZ_CHECK(frame.size() <= room);
    FUZZ_CHECK(request[0] == id40);
    FUZZ_CHECK(std::equal(frame.begin(), frame.end(), request.begin() + 1));
    FUZZ_CHECK(request[frame.size()] == 0x03);
    FUZZ_CHECK(zeroFrom(request, 1 + frame.size()));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Requests.h"

#include "AsciiText.h"
#include "CodePages.h"
#include "FrameChecksum.h"

#include <algorithm>

namespace kv3 {

namespace {

// A reader request: frame from byte 1, checksum over the request buffer itself
// (so byte 2, the frame's 0x00, is covered), as the terminal expects.
ByteBuffer readerRequest(uint16_t reportLength, uint8_t reportId, uint8_t command,
                         std::initializer_list<uint8_t> data, int32_t checksumCount)
{
    const size_t n = data.size();
    ByteBuffer buffer(std::max<size_t>(reportLength, 7 + n));
    buffer[0] = reportId;
    buffer[1] = 0x20;
    buffer[2] = 0x00;
    buffer[3] = command;
    buffer[4] = static_cast<uint8_t>(n);
    std::copy(data.begin(), data.end(), buffer.begin() + 5);
    buffer[5 + n] = FrameChecksum(buffer.data(), checksumCount);
    buffer[6 + n] = 0x03;
    // A report shorter than the frame is written at its own length, cut.
    buffer.resize(reportLength);
    return buffer;
}

} // namespace

ByteBuffer rfidRequest(uint16_t reportLength, uint8_t reportId)
{
    return readerRequest(reportLength, reportId, kCmdRfidRead, {}, 4);
}

ByteBuffer ibuttonRequest(uint16_t reportLength, uint8_t reportId)
{
    return readerRequest(reportLength, reportId, kCmdIbuttonRead, {}, 4);
}

const std::array<NamedRequest, 5>& readerRequests()
{
    static const std::array<NamedRequest, 5> all{{
        {"rfid", rfidRequest},
        {"ibutton", ibuttonRequest},
        {"track1", [](uint16_t length, uint8_t id) { return trackRequest(length, id, kTrackMask[0]); }},
        {"track2", [](uint16_t length, uint8_t id) { return trackRequest(length, id, kTrackMask[1]); }},
        {"track3", [](uint16_t length, uint8_t id) { return trackRequest(length, id, kTrackMask[2]); }},
    }};
    return all;
}

ByteBuffer trackRequest(uint16_t reportLength, uint8_t reportId, uint8_t trackMask)
{
    return readerRequest(reportLength, reportId, kCmdTrack, {trackMask}, 6);
}

void setTrackMask(ByteBuffer& request, uint8_t trackMask)
{
    ByteBuffer full(std::max<size_t>(request.size(), 8));
    std::copy(request.begin(), request.end(), full.begin());
    full[5] = trackMask;
    full[6] = FrameChecksum(full.data(), 6);
    std::copy_n(full.begin(), request.size(), request.begin());
}

ByteBuffer GuestCmd(const QString& value, int32_t RYn)
{
    const QByteArray text = codePage936(trimControlAndBlank(value));
    const size_t n = static_cast<size_t>(text.size());
    const size_t length = n + 10 + (n % 2);
    ByteBuffer frame(length);
    frame[0] = 0x20;
    frame[1] = 0x00;
    frame[2] = kCmdDisplay;
    frame[3] = static_cast<uint8_t>(length - 6);
    frame[4] = static_cast<uint8_t>(RYn);
    frame[5] = 0x1B;
    frame[6] = 0x74;
    frame[7] = 0x01;
    std::copy(text.begin(), text.end(), frame.begin() + 8);
    frame[length - 2] = FrameChecksum(frame.data(), static_cast<int32_t>(length - 2));
    frame[length - 1] = 0x03;
    return frame;
}

QString fitDisplayText(const QString& line, size_t maxFrameLength)
{
    const QString text = trimControlAndBlank(line);
    if (maxFrameLength < 10)
        return {};
    const size_t maxBytes = maxFrameLength - 10;
    const size_t whole = static_cast<size_t>(codePage936(text).size());
    if (whole + (whole % 2) <= maxBytes)
        return text;
    // Cut at a character boundary: whole code points, so never half of a GBK pair
    // or of a surrogate pair. The odd fill byte counts against the room too.
    QString kept;
    size_t bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = codePointWidth(text, i);
        const QString ch = text.mid(i, width);
        const size_t chBytes = static_cast<size_t>(codePage936(ch).size());
        const size_t total = bytes + chBytes;
        if (total + (total % 2) > maxBytes)
            break;
        kept += ch;
        bytes = total;
        i += width;
    }
    return kept;
}

ByteBuffer displayRequest(uint16_t reportLength, uint8_t id8, uint8_t id40, const QString& line)
{
    ByteBuffer buffer(reportLength);
    if (reportLength == 0)
        return buffer;
    const size_t room = reportLength - 1u;
    const ByteBuffer frame = GuestCmd(fitDisplayText(line, room), kDisplaySelectorRy6);
    const bool empty = frame.size() == 10;
    buffer[0] = empty ? id8 : id40;
    if (empty)
        std::copy_n(EmptyTextFrame.begin(), std::min(room, EmptyTextFrame.size()), buffer.begin() + 1);
    else
        std::copy_n(frame.begin(), std::min(room, frame.size()), buffer.begin() + 1);
    return buffer;
}

} // namespace kv3

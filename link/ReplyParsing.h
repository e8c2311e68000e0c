// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the readers' replies. data is the report data after the report ID and
// available the bytes the reading buffer holds; bytes past it read as 0x00.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace kv3 {

class ReplyBytes
{
public:
    ReplyBytes(const uint8_t* data, size_t available) : m_data(data), m_available(data ? available : 0) {}
    uint8_t operator[](size_t i) const { return i < m_available ? m_data[i] : 0; }
    size_t available() const { return m_available; }
    const uint8_t* data() const { return m_data; }

private:
    const uint8_t* m_data;
    size_t m_available;
};

// RFID: Data[1] == 00 and Data[2] == 04.
bool isCardReadReply(const ReplyBytes& data);
// Data[3..6] as one signed 32-bit number, Data[3] most significant.
int32_t cardNumber(const ReplyBytes& data);
// "9A,12,34,56,\r\n-1710082986"
QString cardText(const ReplyBytes& data);

// Magnetic stripe: a reply whose Data[1] is 0x1B or 0x00 is only traced.
bool isTraceOnlyTrackReply(const ReplyBytes& data);
// A track's data as the stripe reader sends it: the frame start 0x20, then the
// track's start sentinel ('%' for track 1, ';' for tracks 2 and 3). A late swipe
// has this shape whichever test is waiting, and is no other reader's answer.
bool isTrackReply(const ReplyBytes& data);
// Bytes outside 0x21..0x7E become blanks, decoded in the code page (0: the
// system's), trimmed of characters up to U+0020 at both ends.
QString ReportBytesToText(const uint8_t* bytes, uint16_t count, int32_t codePage);
// The track label text: "Fail" when count < 37, else ReportBytesToText of count bytes.
QString trackText(const ReplyBytes& data, int count);

} // namespace kv3

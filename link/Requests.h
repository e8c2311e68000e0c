// SPDX-License-Identifier: GPL-3.0-or-later
// Request buffers for the terminal endpoint: report ID at byte 0, the command frame
// from byte 1 (20 00 cmd n data... checksum 03), zero up to the output report length.
#pragma once

#include "ByteBuffer.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kv3 {

inline constexpr uint8_t kCmdRfidRead = 0x31;
inline constexpr uint8_t kCmdIbuttonRead = 0x1A;
inline constexpr uint8_t kCmdTrack = 0x1B;
inline constexpr uint8_t kCmdDisplay = 0x1F;

inline constexpr uint8_t kTrackMask[3] = {0x01, 0x02, 0x04};

// The report counts that choose a request's report ID: the reader requests and the
// empty display frame travel in the output report of 8 data bytes, a display frame
// with text in the one of 40.
inline constexpr int32_t kRequestReportCount = 8;
inline constexpr int32_t kDisplayTextReportCount = 40;

// Sent in place of a display frame whose text is empty.
inline constexpr std::array<uint8_t, 8> EmptyTextFrame = {0x20, 0x00, 0x1F, 0x02, 0x08, 0x0C, 0xE6, 0x03};

// Display selector of the one display type, "24*128 VFD (RY6)".
inline constexpr int32_t kDisplaySelectorRy6 = 8;

ByteBuffer rfidRequest(uint16_t reportLength, uint8_t reportId);
ByteBuffer ibuttonRequest(uint16_t reportLength, uint8_t reportId);
ByteBuffer trackRequest(uint16_t reportLength, uint8_t reportId, uint8_t trackMask);
// Rewrites the mask and checksum of a track request in place (the later passes).
void setTrackMask(ByteBuffer& request, uint8_t trackMask);

// Each reader request by the name a technician gives it ("rfid", "track2"), in the
// order they are listed.
struct NamedRequest
{
    const char* name;
    ByteBuffer (*make)(uint16_t reportLength, uint8_t reportId);
};
const std::array<NamedRequest, 5>& readerRequests();

// The display frame for a text: trimmed of characters up to U+0020 at both ends,
// encoded in GBK ("?" for what GBK lacks), padded to an even data length.
ByteBuffer GuestCmd(const QString& value, int32_t RYn);

// The text, trimmed, and cut at a character boundary so that its display frame
// is at most maxFrameLength bytes long.
QString fitDisplayText(const QString& line, size_t maxFrameLength);

// The display test's request buffer: EmptyTextFrame under id8 when the trimmed text
// is empty, else the display frame under id40. A text whose frame would not fit
// in reportLength - 1 bytes is cut at a character boundary first.
ByteBuffer displayRequest(uint16_t reportLength, uint8_t id8, uint8_t id40, const QString& line);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// A received report as the reading thread delivers it, through everything the reply
// handlers do with it: the bounded report count, the hex dump and the trace entry, and
// the RFID and track readings. The data lie in a heap block of exactly the reading
// buffer's size, so AddressSanitizer sees any read past it.
//
// Input: a layout choice, its parameters, then report ID, report length (0 to 4096
// bytes after the ID), optionally a raw report count, and the report's bytes.
#include "FuzzInput.h"
#include "hid/DescriptorParser.h"
#include "link/ReplyParsing.h"
#include "link/ReplyTrace.h"
#include "link/TerminalLink.h"
#include "sim/Kv3Descriptor.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Input reports whose fields are bits wide rather than bytes, so that report counts
// and byte lengths part ways (narrow fields give counts above the data bytes).
std::vector<uint8_t> bitFieldDescriptor(fuzz::Input& in)
{
    std::vector<uint8_t> d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00};
    const int reports = in.byte() % 4 + 1;
    for (int i = 0; i < reports; ++i) {
        const uint8_t id = in.byte();
        const uint8_t bits = static_cast<uint8_t>(in.byte() % 32 + 1);
        const uint16_t count = in.u16() % 2048;
        d.insert(d.end(), {0x85, id, 0x75, bits, 0x96, static_cast<uint8_t>(count),
                           static_cast<uint8_t>(count >> 8), 0x09, static_cast<uint8_t>(i + 2), 0x81, 0x02});
    }
    d.push_back(0xC0);
    return d;
}

std::vector<uint8_t> descriptorFor(fuzz::Input& in)
{
    switch (in.byte() % 4) {
    case 0:
        return hid::kv3TerminalDescriptor();
    case 1: {
        hid::TerminalLayout layout;
        layout.inputs.clear();
        const int reports = in.byte() % 4 + 1;
        for (int i = 0; i < reports; ++i)
            layout.inputs.push_back({in.byte(), static_cast<uint16_t>(in.u16() % 1024)});
        return hid::kv3TerminalDescriptor(layout);
    }
    case 2:
        return bitFieldDescriptor(in);
    default: {
        const auto raw = in.take(in.byte());
        return {raw.begin(), raw.end()};
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    hid::ReportLayout layout;
    try {
        layout = hid::parseReportDescriptor(descriptorFor(in));
    } catch (const hid::DescriptorError&) {
        return 0;
    }
    const uint16_t inputLength = layout.caps.InputReportByteLength;

    const uint8_t reportId = in.byte();
    const size_t reportLength = in.u16() % 4097;
    // Counts the layout cannot give still must not lead the handlers astray.
    const int32_t reportCount = in.byte() & 1 ? in.i32() : kv3::GetReportIDLen(layout.input, reportId);
    const auto report = in.take(reportLength);

    // The reading buffer less its ID byte: the input report length less one, or the
    // report's own bytes when a device sends more than it declares.
    const size_t available = std::max<size_t>(inputLength > 0 ? inputLength - 1u : 0u, reportLength);
    const std::unique_ptr<uint8_t[]> buffer(new uint8_t[available]());
    std::copy(report.begin(), report.end(), buffer.get());

    const int count = kv3::boundedReportCount(reportCount, inputLength);
    FUZZ_CHECK(count >= 0 && static_cast<size_t>(count) <= available);
    const QString dump = kv3::hexDump(buffer.get(), count);
    FUZZ_CHECK(dump.size() == count * 3 + count / 8 * 2);
    const QString entry = kv3::traceEntry(QStringLiteral("D T"), reportId, count, dump);
    FUZZ_CHECK(entry.endsWith(dump));

    const kv3::ReplyBytes bytes(buffer.get(), available);
    if (kv3::isCardReadReply(bytes)) {
        const QString card = kv3::cardText(bytes);
        FUZZ_CHECK(card.size() >= 15 && card.mid(12, 2) == QStringLiteral("\r\n"));
    }
    if (!kv3::isTraceOnlyTrackReply(bytes)) {
        const QString track = kv3::trackText(bytes, count);
        if (count < 37) {
            FUZZ_CHECK(track == QStringLiteral("Fail"));
        } else {
            FUZZ_CHECK(track.size() <= count);
            FUZZ_CHECK(track.isEmpty() || (track.front() != u' ' && track.back() != u' '));
            for (QChar c : track)
                FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() <= 0x7E);
        }
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kv3Descriptor.h"

#include <algorithm>

namespace hid {

namespace {

// Short item prefixes: tag and type in the high six bits, data size code in the low two.
constexpr uint8_t kUsagePage16 = 0x06;
constexpr uint8_t kUsage8 = 0x09;
constexpr uint8_t kCollection8 = 0xA1;
constexpr uint8_t kEndCollection = 0xC0;
constexpr uint8_t kLogicalMin8 = 0x15;
constexpr uint8_t kLogicalMax16 = 0x26; // 255 needs two bytes: one byte would be -1
constexpr uint8_t kReportSize8 = 0x75;
constexpr uint8_t kReportId8 = 0x85;
constexpr uint8_t kReportCount8 = 0x95;
constexpr uint8_t kReportCount16 = 0x96;
constexpr uint8_t kInput8 = 0x81;
constexpr uint8_t kOutput8 = 0x91;

constexpr uint8_t kApplication = 0x01;
constexpr uint8_t kDataVariableAbsolute = 0x02;

void appendReport(std::vector<uint8_t>& d, const ReportDecl& report, uint8_t mainItem, uint8_t usage)
{
    d.insert(d.end(), {kReportId8, report.id, kUsage8, usage});
    if (report.count <= 0xFF)
        d.insert(d.end(), {kReportCount8, static_cast<uint8_t>(report.count)});
    else
        d.insert(d.end(), {kReportCount16, static_cast<uint8_t>(report.count & 0xFF),
                           static_cast<uint8_t>(report.count >> 8)});
    d.insert(d.end(), {mainItem, kDataVariableAbsolute});
}

} // namespace

size_t TerminalLayout::inputReportLength() const
{
    uint16_t largest = 0;
    for (const ReportDecl& r : inputs)
        largest = std::max(largest, r.count);
    return largest == 0 ? 0 : 1 + size_t{largest};
}

std::vector<uint8_t> kv3TerminalDescriptor(const TerminalLayout& layout)
{
    // clang-format off
    std::vector<uint8_t> d = {
        kUsagePage16, 0x00, 0xFF, // vendor defined
        kUsage8, 0x01,
        kCollection8, kApplication,
        kLogicalMin8, 0x00,       // every field is a byte, 0 to 255
        kLogicalMax16, 0xFF, 0x00,
        kReportSize8, 0x08,
    };
    // clang-format on
    // Each report gets a usage of its own, so its value item stands apart from the others.
    uint8_t usage = 0x01;
    for (const ReportDecl& r : layout.outputs)
        appendReport(d, r, kOutput8, ++usage);
    for (const ReportDecl& r : layout.inputs)
        appendReport(d, r, kInput8, ++usage);
    d.push_back(kEndCollection);
    return d;
}

} // namespace hid

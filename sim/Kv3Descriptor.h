// SPDX-License-Identifier: GPL-3.0-or-later
// The KV3 terminal endpoint's identity and report descriptor, as the simulated
// terminal presents them.
#pragma once

#include "base/TerminalIdentity.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hid {

inline constexpr uint16_t kKv3VendorId = kv3::kTerminalVendorId;
inline constexpr uint16_t kKv3ProductId = kv3::kTerminalProductId;
inline constexpr const char16_t* kKv3ProductName = kv3::kTerminalProductString;

// One report of a report type, all fields 8 bits wide: count data bytes after the ID.
struct ReportDecl
{
    uint8_t id = 0;
    uint16_t count = 0;
};

// The reports that the terminal's descriptor declares. The default is the terminal
// as built: short requests in report 1, display frames in report 2, all answers in
// report 3. Tests change it to get endpoints without a report of some count.
struct TerminalLayout
{
    std::vector<ReportDecl> outputs{{1, 8}, {2, 40}};
    std::vector<ReportDecl> inputs{{3, 64}};

    // Whole input report length, ID byte included: 1 + the largest input count.
    size_t inputReportLength() const;
};

// Report descriptor: vendor usage page 0xFF00, one application collection, one
// variable item of 8-bit fields per declared report, so that each report is one
// value item whose report count is the report's byte count.
std::vector<uint8_t> kv3TerminalDescriptor(const TerminalLayout& layout = {});

} // namespace hid

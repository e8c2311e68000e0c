// SPDX-License-Identifier: GPL-3.0-or-later
// Report descriptor parser: turns a device's raw HID report descriptor into the
// report byte lengths and value capability records that the rest of the tool reads.
#pragma once

#include "HidTypes.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace hid {

// Thrown for a descriptor that cannot be parsed: truncated item, long item,
// unbalanced collections, absurd sizes. The message says what and where.
class DescriptorError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct CollectionLayout
{
    uint16_t UsagePage = 0; // of the top-level application collection
    uint16_t Usage = 0;
    Caps caps;
    std::vector<ValueCaps> input, output, feature;
};

struct ReportLayout
{
    Caps caps; // for the whole device (see parseReportDescriptor)
    std::vector<ValueCaps> input, output, feature;
    std::vector<CollectionLayout> collections; // one per top-level collection, in order

    const std::vector<ValueCaps>& valueCaps(uint16_t reportType) const;
};

// Parses the descriptor; throws DescriptorError when it is malformed. The figures of
// each top-level collection are those of one Windows HID device; the device-wide
// caps and records are their union (records in descriptor order, each byte length
// the largest of the collections), since one hidraw node delivers the reports of all.
ReportLayout parseReportDescriptor(std::span<const uint8_t> descriptor);

} // namespace hid

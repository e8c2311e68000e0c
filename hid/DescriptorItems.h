// SPDX-License-Identifier: GPL-3.0-or-later
// The item layer of a HID report descriptor: splits the bytes into short and long
// items without judging them. The parser and the hidraw channel's report-ID check
// both walk a descriptor through it, so they cannot disagree on where items start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hid {

enum ItemType : uint8_t
{
    MainItem = 0,
    GlobalItem = 1,
    LocalItem = 2,
    ReservedItem = 3
};

enum MainTag : uint8_t
{
    TagInput = 0x8,
    TagOutput = 0x9,
    TagCollection = 0xA,
    TagFeature = 0xB,
    TagEnd = 0xC
};

enum GlobalTag : uint8_t
{
    TagUsagePage = 0x0,
    TagLogicalMin = 0x1,
    TagLogicalMax = 0x2,
    TagPhysicalMin = 0x3,
    TagPhysicalMax = 0x4,
    TagUnitExponent = 0x5,
    TagUnit = 0x6,
    TagReportSize = 0x7,
    TagReportId = 0x8,
    TagReportCount = 0x9,
    TagPush = 0xA,
    TagPop = 0xB,
};

enum LocalTag : uint8_t
{
    TagUsage = 0x0,
    TagUsageMin = 0x1,
    TagUsageMax = 0x2,
    TagDesignatorIndex = 0x3,
    TagDesignatorMin = 0x4,
    TagDesignatorMax = 0x5,
    TagStringIndex = 0x7,
    TagStringMin = 0x8,
    TagStringMax = 0x9,
    TagDelimiter = 0xA,
};

// The data of a short item as it stood in the descriptor; whether it reads as signed
// is for the item's user to decide.
struct ItemValue
{
    uint32_t raw = 0;
    uint8_t size = 0;

    int32_t asSigned() const;
};

struct DescriptorItem
{
    size_t offset = 0; // of the prefix byte
    uint8_t type = ReservedItem;
    uint8_t tag = 0;
    ItemValue value; // short items only
    bool isLong = false;
    // The descriptor ends inside the item; value is then empty. A truncated short
    // item still has its type and tag, which its prefix byte gives.
    bool truncated = false;
};

class DescriptorItemReader
{
public:
    explicit DescriptorItemReader(std::span<const uint8_t> descriptor) : m_bytes(descriptor) {}

    // The next item, or false at the end. After a truncated item the next call is the end.
    bool next(DescriptorItem& item);
    // Where the next item would start (the descriptor's size at the end).
    size_t offset() const { return m_offset; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_offset = 0;
};

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a HID report descriptor the way the Windows HID parser does, because the
// tests that use the layout (report IDs picked by report count, report buffers sized
// by byte length) were written against what that parser presents.
//
// Rules that are ours to choose, written down once here:
// - A usage without its page (1 or 2 data bytes) takes the Usage Page in effect when
//   the usage is read; a 4-byte usage carries its own page in its upper 16 bits.
// - Fields of a value item go to its usages in declaration order, one field per usage
//   (a Usage Minimum/Maximum pair counting as its number of usages); the last usage
//   takes every field left. A range record's ReportCount is the number of fields it
//   covers: the size of the range when enough fields remain, fewer when they run out.
//   A usage left without any field gives no record.
// - A data (non-constant) value item without any usage gives one record for usage 0.
// - Inside a delimiter set only the first usage counts; the others are alternatives
//   for the same field, and the tool never asks for them.
// - Logical and Physical Minimum are signed numbers of their item's size; a Maximum
//   is signed when its Minimum is negative and unsigned otherwise.
// - Report Size may exceed 32 bits (such values are read as byte arrays); what is
//   refused is a Report Size or Count that does not fit the 16-bit fields of a
//   record, and any report whose length does not fit the 16-bit byte lengths.
#include "DescriptorParser.h"

#include "DescriptorItems.h"
#include "DescriptorParserState.h"

#include <algorithm>
#include <map>
#include <optional>

namespace hid {

namespace parser {

namespace {

uint16_t clampedCount(size_t n)
{
    return static_cast<uint16_t>(std::min<size_t>(0xFFFF, n));
}

uint16_t reportByteLength(const std::map<uint8_t, uint64_t>& bitsById)
{
    uint64_t longest = 0;
    for (const auto& [id, bits] : bitsById)
        longest = std::max(longest, (8 + bits + 7) / 8); // the report-ID byte is always counted
    return static_cast<uint16_t>(longest);
}

} // namespace

ReportLayout Parser::run()
{
    DescriptorItemReader reader(m_bytes);
    DescriptorItem item;
    while (reader.next(item)) {
        const size_t offset = item.offset;
        if (item.isLong)
            fail(offset, "long item (not supported)");
        if (item.truncated)
            fail(offset, "item truncated by the end of the descriptor");
        switch (item.type) {
        case MainItem:
            mainItem(item.tag, item.value.raw, offset);
            break;
        case GlobalItem:
            globalItem(item.tag, item.value, offset);
            break;
        case LocalItem:
            localItem(item.tag, item.value, offset);
            break;
        default:
            fail(offset, "item of reserved type");
        }
    }
    if (!m_open.empty())
        fail(reader.offset(), "end of descriptor inside an open collection");

    // Windows makes one device per top-level collection, each with its own caps and
    // records. Our hidraw node stands for the whole interface, so a report of any of
    // its collections arrives on it: the device-wide layout is the union, with records
    // in descriptor order and each byte length the largest over the collections (a
    // buffer that size holds any report the node can deliver). The first collection
    // names the device, as the interface's first device would on Windows; link
    // collection nodes add up, while each record keeps the node number it has
    // within its own collection.
    ReportLayout layout;
    for (const TopLevelBuilder& top : m_topLevel) {
        const CollectionLayout& c = top.layout;
        layout.input.insert(layout.input.end(), c.input.begin(), c.input.end());
        layout.output.insert(layout.output.end(), c.output.begin(), c.output.end());
        layout.feature.insert(layout.feature.end(), c.feature.begin(), c.feature.end());
        layout.caps.InputReportByteLength =
            std::max(layout.caps.InputReportByteLength, c.caps.InputReportByteLength);
        layout.caps.OutputReportByteLength =
            std::max(layout.caps.OutputReportByteLength, c.caps.OutputReportByteLength);
        layout.caps.FeatureReportByteLength =
            std::max(layout.caps.FeatureReportByteLength, c.caps.FeatureReportByteLength);
        layout.caps.NumberLinkCollectionNodes = static_cast<uint16_t>(
            std::min<uint32_t>(0xFFFF, layout.caps.NumberLinkCollectionNodes + top.nodeCount));
        layout.collections.push_back(c);
    }
    if (!m_topLevel.empty()) {
        layout.caps.UsagePage = m_topLevel.front().layout.UsagePage;
        layout.caps.Usage = m_topLevel.front().layout.Usage;
    }
    layout.caps.NumberInputValueCaps = clampedCount(layout.input.size());
    layout.caps.NumberOutputValueCaps = clampedCount(layout.output.size());
    layout.caps.NumberFeatureValueCaps = clampedCount(layout.feature.size());
    return layout;
}

void Parser::mainItem(uint8_t tag, uint32_t data, size_t offset)
{
    pairUsageRange(offset);
    if (m_local.inDelimiterSet)
        fail(offset, "main item inside an open delimiter set");
    switch (tag) {
    case TagInput:
        dataItem(Input, data, offset);
        break;
    case TagOutput:
        dataItem(Output, data, offset);
        break;
    case TagFeature:
        dataItem(Feature, data, offset);
        break;
    case TagCollection:
        openCollection(offset);
        break;
    case TagEnd:
        closeCollection(offset);
        break;
    default:
        fail(offset, "unknown main item");
    }
    m_local = LocalState{};
}

void Parser::openCollection(size_t offset)
{
    uint32_t usage = 0;
    if (!m_local.usages.empty())
        usage = m_local.usages.front().min;
    else
        usage = uint32_t(m_global.usagePage) << 16;

    if (m_open.empty()) {
        TopLevelBuilder top;
        top.layout.UsagePage = static_cast<uint16_t>(usage >> 16);
        top.layout.Usage = static_cast<uint16_t>(usage);
        m_topLevel.push_back(std::move(top));
    }
    TopLevelBuilder& top = m_topLevel.back();
    if (top.nodeCount >= 0xFFFF)
        fail(offset, "too many collections");
    m_open.push_back({static_cast<uint16_t>(top.nodeCount), static_cast<uint16_t>(usage >> 16),
                      static_cast<uint16_t>(usage)});
    ++top.nodeCount;
}

void Parser::closeCollection(size_t offset)
{
    if (m_open.empty())
        fail(offset, "End Collection without an open collection");
    m_open.pop_back();
    if (m_open.empty()) {
        TopLevelBuilder& top = m_topLevel.back();
        Caps& caps = top.layout.caps;
        caps.UsagePage = top.layout.UsagePage;
        caps.Usage = top.layout.Usage;
        caps.InputReportByteLength = reportByteLength(top.reportBits[Input]);
        caps.OutputReportByteLength = reportByteLength(top.reportBits[Output]);
        caps.FeatureReportByteLength = reportByteLength(top.reportBits[Feature]);
        caps.NumberLinkCollectionNodes = static_cast<uint16_t>(top.nodeCount);
        caps.NumberInputValueCaps = clampedCount(top.layout.input.size());
        caps.NumberOutputValueCaps = clampedCount(top.layout.output.size());
        caps.NumberFeatureValueCaps = clampedCount(top.layout.feature.size());
    }
}

void Parser::dataItem(ReportType type, uint32_t bits, size_t offset)
{
    if (m_open.empty())
        fail(offset, "Input, Output or Feature item outside any collection");
    const uint32_t size = m_global.reportSize;
    const uint32_t count = m_global.reportCount;
    if (size == 0 || count == 0)
        return;

    TopLevelBuilder& top = m_topLevel.back();
    uint64_t& reportBits = top.reportBits[type][m_global.reportId];
    reportBits += uint64_t(size) * count;
    if ((8 + reportBits + 7) / 8 > kMaxReportBytes)
        fail(offset, "report " + std::to_string(m_global.reportId) + " longer than " +
                         std::to_string(kMaxReportBytes) + " bytes");

    const bool isArray = !(bits & kVariableBit);
    if (size == 1 || isArray)
        return; // a button item: counted in the report, but no value record

    std::vector<UsageEntry> usages = m_local.usages;
    if (usages.empty()) {
        if (bits & kConstantBit)
            return; // padding
        usages.push_back({uint32_t(m_global.usagePage) << 16, uint32_t(m_global.usagePage) << 16, false});
    }

    std::vector<ValueCaps> records;
    uint64_t remaining = count;
    for (size_t i = 0; i < usages.size() && remaining > 0; ++i) {
        const bool last = i + 1 == usages.size();
        const uint64_t fields = last ? remaining : std::min(usages[i].usageCount(), remaining);
        remaining -= fields;
        records.push_back(recordFor(usages[i], static_cast<uint32_t>(fields), bits));
    }

    std::vector<ValueCaps>& target = type == Input    ? top.layout.input
                                     : type == Output ? top.layout.output
                                                      : top.layout.feature;
    // The Windows parser keeps an item's usages on a stack, so its records come out
    // last usage first.
    target.insert(target.end(), records.rbegin(), records.rend());
}

ValueCaps Parser::recordFor(const UsageEntry& usage, uint32_t fieldCount, uint32_t bits) const
{
    const OpenCollection& link = m_open.back();
    ValueCaps record;
    record.UsagePage = static_cast<uint16_t>(usage.min >> 16);
    record.ReportID = m_global.reportId;
    record.BitField = static_cast<uint16_t>(bits);
    record.LinkCollection = link.nodeIndex;
    record.LinkUsage = link.usage;
    record.LinkUsagePage = link.usagePage;
    record.IsRange = usage.isRange;
    record.IsStringRange = m_local.stringRange;
    record.IsDesignatorRange = m_local.designatorRange;
    record.IsAbsolute = !(bits & kRelativeBit);
    record.HasNull = (bits & kNullStateBit) != 0;
    record.BitSize = static_cast<uint16_t>(m_global.reportSize);
    record.ReportCount = static_cast<uint16_t>(fieldCount);
    record.LogicalMin = m_global.logicalMin.asSigned();
    record.LogicalMax = record.LogicalMin < 0 ? m_global.logicalMax.asSigned()
                                              : static_cast<int32_t>(m_global.logicalMax.raw);
    record.PhysicalMin = m_global.physicalMin.asSigned();
    record.PhysicalMax = record.PhysicalMin < 0 ? m_global.physicalMax.asSigned()
                                                : static_cast<int32_t>(m_global.physicalMax.raw);
    record.Units = m_global.unit;
    record.UnitsExp = m_global.unitExponent;
    record.UsageMin = static_cast<uint16_t>(usage.min);
    record.UsageMax = static_cast<uint16_t>(usage.max);
    return record;
}

} // namespace parser

const std::vector<ValueCaps>& ReportLayout::valueCaps(uint16_t reportType) const
{
    static const std::vector<ValueCaps> none;
    switch (reportType) {
    case Input:
        return input;
    case Output:
        return output;
    case Feature:
        return feature;
    default:
        return none;
    }
}

ReportLayout parseReportDescriptor(std::span<const uint8_t> descriptor)
{
    return parser::Parser(descriptor).run();
}

} // namespace hid

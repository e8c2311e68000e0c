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

#include <algorithm>
#include <map>
#include <optional>

namespace hid {

namespace {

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

// Main item data bits that decide how an item is presented.
constexpr uint32_t kConstantBit = 1u << 0;
constexpr uint32_t kVariableBit = 1u << 1;
constexpr uint32_t kRelativeBit = 1u << 2;
constexpr uint32_t kNullStateBit = 1u << 6;

constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr uint64_t kMaxReportBytes = 0xFFFF;

// The data of a short item as it stood in the descriptor; whether it reads as signed
// is decided only when a main item uses it (see the Maximum rule above).
struct ItemValue
{
    uint32_t raw = 0;
    uint8_t size = 0;

    int32_t asSigned() const
    {
        switch (size) {
        case 1:
            return static_cast<int8_t>(raw);
        case 2:
            return static_cast<int16_t>(raw);
        default:
            return static_cast<int32_t>(raw);
        }
    }
};

struct GlobalState
{
    uint16_t usagePage = 0;
    ItemValue logicalMin, logicalMax, physicalMin, physicalMax;
    uint32_t unitExponent = 0;
    uint32_t unit = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// One usage or usage range, as page << 16 | id.
struct UsageEntry
{
    uint32_t min = 0;
    uint32_t max = 0;
    bool isRange = false;

    uint64_t usageCount() const { return isRange ? uint64_t(max & 0xFFFF) - (min & 0xFFFF) + 1 : 1; }
};

struct LocalState
{
    std::vector<UsageEntry> usages;
    std::optional<uint32_t> usageMin, usageMax;
    bool stringRange = false;
    bool designatorRange = false;
    bool inDelimiterSet = false;
    bool delimiterSetHasUsage = false;
};

struct OpenCollection
{
    uint16_t nodeIndex = 0; // within its top-level collection
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

// What is gathered for one top-level collection while its items are read.
struct TopLevelBuilder
{
    CollectionLayout layout;
    uint32_t nodeCount = 0;
    std::map<uint8_t, uint64_t> reportBits[3]; // per report type, per report ID
};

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

class Parser
{
public:
    explicit Parser(std::span<const uint8_t> descriptor) : m_bytes(descriptor) {}

    ReportLayout run();

private:
    [[noreturn]] void fail(size_t offset, const std::string& what) const
    {
        throw DescriptorError("report descriptor: " + what + " at offset " + std::to_string(offset));
    }

    void mainItem(uint8_t tag, uint32_t data, size_t offset);
    void globalItem(uint8_t tag, const ItemValue& value, size_t offset);
    void localItem(uint8_t tag, const ItemValue& value, size_t offset);

    void openCollection(size_t offset);
    void closeCollection(size_t offset);
    void dataItem(ReportType type, uint32_t bits, size_t offset);
    void addUsage(UsageEntry entry);
    uint32_t fullUsage(const ItemValue& value) const;
    void pairUsageRange(size_t offset);
    ValueCaps recordFor(const UsageEntry& usage, uint32_t fieldCount, uint32_t bits) const;

    std::span<const uint8_t> m_bytes;
    GlobalState m_global;
    std::vector<GlobalState> m_pushed;
    LocalState m_local;
    std::vector<OpenCollection> m_open;
    std::vector<TopLevelBuilder> m_topLevel;
};

ReportLayout Parser::run()
{
    size_t offset = 0;
    while (offset < m_bytes.size()) {
        const uint8_t prefix = m_bytes[offset];
        if (prefix == kLongItemPrefix)
            fail(offset, "long item (not supported)");
        static constexpr uint8_t kDataSize[4] = {0, 1, 2, 4};
        const uint8_t size = kDataSize[prefix & 0x3];
        if (m_bytes.size() - offset - 1 < size)
            fail(offset, "item truncated by the end of the descriptor");
        ItemValue value{0, size};
        for (uint8_t i = 0; i < size; ++i)
            value.raw |= uint32_t(m_bytes[offset + 1 + i]) << (8 * i);
        const uint8_t type = (prefix >> 2) & 0x3;
        const uint8_t tag = prefix >> 4;
        switch (type) {
        case MainItem:
            mainItem(tag, value.raw, offset);
            break;
        case GlobalItem:
            globalItem(tag, value, offset);
            break;
        case LocalItem:
            localItem(tag, value, offset);
            break;
        default:
            fail(offset, "item of reserved type");
        }
        offset += 1 + size;
    }
    if (!m_open.empty())
        fail(offset, "end of descriptor inside an open collection");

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

void Parser::globalItem(uint8_t tag, const ItemValue& value, size_t offset)
{
    switch (tag) {
    case TagUsagePage:
        if (value.raw > 0xFFFF)
            fail(offset, "Usage Page larger than 16 bits");
        m_global.usagePage = static_cast<uint16_t>(value.raw);
        break;
    case TagLogicalMin:
        m_global.logicalMin = value;
        break;
    case TagLogicalMax:
        m_global.logicalMax = value;
        break;
    case TagPhysicalMin:
        m_global.physicalMin = value;
        break;
    case TagPhysicalMax:
        m_global.physicalMax = value;
        break;
    case TagUnitExponent:
        m_global.unitExponent = value.raw;
        break;
    case TagUnit:
        m_global.unit = value.raw;
        break;
    case TagReportSize:
        if (value.raw > 0xFFFF)
            fail(offset, "Report Size " + std::to_string(value.raw) + " too large");
        m_global.reportSize = value.raw;
        break;
    case TagReportCount:
        if (value.raw > 0xFFFF)
            fail(offset, "Report Count " + std::to_string(value.raw) + " too large");
        m_global.reportCount = value.raw;
        break;
    case TagReportId:
        if (value.raw == 0)
            fail(offset, "Report ID 0");
        if (value.raw > 0xFF)
            fail(offset, "Report ID " + std::to_string(value.raw) + " larger than 255");
        m_global.reportId = static_cast<uint8_t>(value.raw);
        break;
    case TagPush:
        m_pushed.push_back(m_global);
        break;
    case TagPop:
        if (m_pushed.empty())
            fail(offset, "Pop without Push");
        m_global = m_pushed.back();
        m_pushed.pop_back();
        break;
    default:
        break; // reserved global tags carry nothing the layout needs
    }
}

uint32_t Parser::fullUsage(const ItemValue& value) const
{
    if (value.size == 4)
        return value.raw;
    return uint32_t(m_global.usagePage) << 16 | (value.raw & 0xFFFF);
}

void Parser::addUsage(UsageEntry entry)
{
    if (m_local.inDelimiterSet) {
        if (m_local.delimiterSetHasUsage)
            return;
        m_local.delimiterSetHasUsage = true;
    }
    m_local.usages.push_back(entry);
}

// A range enters the usage list once both of its ends are known, in whichever order
// they came.
void Parser::pairUsageRange(size_t offset)
{
    if (m_local.usageMin.has_value() != m_local.usageMax.has_value())
        fail(offset, m_local.usageMin ? "Usage Minimum without Usage Maximum"
                                      : "Usage Maximum without Usage Minimum");
    if (!m_local.usageMin)
        return;
    const uint32_t min = *m_local.usageMin;
    const uint32_t max = *m_local.usageMax;
    m_local.usageMin.reset();
    m_local.usageMax.reset();
    if ((min >> 16) != (max >> 16))
        fail(offset, "Usage Minimum and Maximum on different usage pages");
    if ((min & 0xFFFF) > (max & 0xFFFF))
        fail(offset, "Usage Minimum above Usage Maximum");
    addUsage({min, max, true});
}

void Parser::localItem(uint8_t tag, const ItemValue& value, size_t offset)
{
    switch (tag) {
    case TagUsage:
        addUsage({fullUsage(value), fullUsage(value), false});
        break;
    case TagUsageMin:
        if (m_local.usageMin)
            fail(offset, "second Usage Minimum before its Usage Maximum");
        m_local.usageMin = fullUsage(value);
        if (m_local.usageMax)
            pairUsageRange(offset);
        break;
    case TagUsageMax:
        if (m_local.usageMax)
            fail(offset, "second Usage Maximum before its Usage Minimum");
        m_local.usageMax = fullUsage(value);
        if (m_local.usageMin)
            pairUsageRange(offset);
        break;
    case TagStringMin:
    case TagStringMax:
        m_local.stringRange = true;
        break;
    case TagDesignatorMin:
    case TagDesignatorMax:
        m_local.designatorRange = true;
        break;
    case TagDelimiter:
        if (value.raw == 1) {
            if (m_local.inDelimiterSet)
                fail(offset, "nested delimiter set");
            m_local.inDelimiterSet = true;
            m_local.delimiterSetHasUsage = false;
        } else if (value.raw == 0) {
            if (!m_local.inDelimiterSet)
                fail(offset, "delimiter close without open");
            m_local.inDelimiterSet = false;
        } else {
            fail(offset, "delimiter value " + std::to_string(value.raw));
        }
        break;
    default:
        break; // designator and string indexes, reserved tags: nothing the layout needs
    }
}

} // namespace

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
    return Parser(descriptor).run();
}

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
// The report descriptor parser's working state, shared by the two files that read
// items into it: DescriptorParser.cpp (main items, collections and the records) and
// DescriptorStateItems.cpp (the global and local items that set up the next main
// item). Not for use outside the parser.
#pragma once

#include "DescriptorItems.h"
#include "DescriptorParser.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hid::parser {

// Main item data bits that decide how an item is presented.
constexpr uint32_t kConstantBit = 1u << 0;
constexpr uint32_t kVariableBit = 1u << 1;
constexpr uint32_t kRelativeBit = 1u << 2;
constexpr uint32_t kNullStateBit = 1u << 6;

constexpr uint64_t kMaxReportBytes = 0xFFFF;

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

} // namespace hid::parser

// SPDX-License-Identifier: GPL-3.0-or-later
// The global and local items of a report descriptor: the state each main item is
// then read with (see the rules in DescriptorParser.cpp).
#include "DescriptorParserState.h"

#include <algorithm>

namespace hid::parser {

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

} // namespace hid::parser

// SPDX-License-Identifier: GPL-3.0-or-later
#include "DescriptorItems.h"

#include <algorithm>

namespace hid {

namespace {
constexpr uint8_t kLongItemPrefix = 0xFE;
constexpr size_t kLongItemHeader = 3; // prefix, data size, long tag
constexpr uint8_t kShortDataSize[4] = {0, 1, 2, 4};
} // namespace

int32_t ItemValue::asSigned() const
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

bool DescriptorItemReader::next(DescriptorItem& item)
{
    if (m_offset >= m_bytes.size())
        return false;
    const size_t left = m_bytes.size() - m_offset;
    const uint8_t prefix = m_bytes[m_offset];
    item = {};
    item.offset = m_offset;
    item.type = (prefix >> 2) & 0x3;
    item.tag = prefix >> 4;
    if (prefix == kLongItemPrefix) {
        item.isLong = true;
        const size_t length = left > 1 ? kLongItemHeader + m_bytes[m_offset + 1] : left + 1;
        if (left > 2)
            item.tag = m_bytes[m_offset + 2];
        item.truncated = length > left;
        m_offset += std::min(length, left);
        return true;
    }
    const uint8_t size = kShortDataSize[prefix & 0x3];
    if (left - 1 < size) {
        item.truncated = true;
        m_offset = m_bytes.size();
        return true;
    }
    item.value.size = size;
    for (uint8_t i = 0; i < size; ++i)
        item.value.raw |= uint32_t(m_bytes[m_offset + 1 + i]) << (8 * i);
    m_offset += 1 + size;
    return true;
}

} // namespace hid

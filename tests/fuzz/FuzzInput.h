// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a fuzzer's bytes apart field by field, and failing loudly on a broken rule.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace fuzz {

// Fields past the end of the input read as zero, so every input is a valid case and
// short inputs stay meaningful to the mutator.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint16_t u16()
    {
        const uint16_t low = byte();
        return static_cast<uint16_t>(low | byte() << 8);
    }
    int32_t i32()
    {
        const uint32_t low = u16();
        return static_cast<int32_t>(low | uint32_t{u16()} << 16);
    }
    std::span<const uint8_t> take(size_t n)
    {
        const size_t k = n < remaining() ? n : remaining();
        const std::span<const uint8_t> part(m_data + m_pos, k);
        m_pos += k;
        return part;
    }
    std::span<const uint8_t> rest() { return take(remaining()); }
    size_t remaining() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// UTF-8 (invalid sequences included) or raw UTF-16 code units (lone surrogates
// included), chosen by the caller.
inline QString text(std::span<const uint8_t> bytes, bool utf16)
{
    if (!utf16)
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<qsizetype>(bytes.size()));
    QString s;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        s += QChar(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    return s;
}

[[noreturn]] inline void fail(const char* rule, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: broken rule: %s\n", file, line, rule);
    std::abort();
}

} // namespace fuzz

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            fuzz::fail(#cond, __FILE__, __LINE__);                                                           \
    } while (0)

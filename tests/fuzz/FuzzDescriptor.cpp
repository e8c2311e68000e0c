// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a report descriptor: parsed, or refused with DescriptorError and
// nothing else. What parses must describe value items that fit their reports, since
// report buffers are sized by the byte lengths and read by the report counts.
#include "FuzzInput.h"
#include "hid/DescriptorParser.h"

namespace {

void checkFits(const std::vector<hid::ValueCaps>& records, uint16_t reportByteLength)
{
    for (const hid::ValueCaps& r : records) {
        const uint64_t bytes = (uint64_t{r.ReportCount} * r.BitSize + 7) / 8;
        FUZZ_CHECK(reportByteLength > 0 && bytes <= uint64_t{reportByteLength} - 1u);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hid::ReportLayout layout;
    try {
        layout = hid::parseReportDescriptor(std::span<const uint8_t>(data, size));
    } catch (const hid::DescriptorError&) {
        return 0;
    }
    checkFits(layout.input, layout.caps.InputReportByteLength);
    checkFits(layout.output, layout.caps.OutputReportByteLength);
    checkFits(layout.feature, layout.caps.FeatureReportByteLength);
    FUZZ_CHECK(layout.caps.NumberInputValueCaps == std::min<size_t>(layout.input.size(), 0xFFFF));
    for (const hid::CollectionLayout& c : layout.collections) {
        checkFits(c.input, c.caps.InputReportByteLength);
        checkFits(c.output, c.caps.OutputReportByteLength);
        FUZZ_CHECK(c.caps.InputReportByteLength <= layout.caps.InputReportByteLength);
        FUZZ_CHECK(c.caps.OutputReportByteLength <= layout.caps.OutputReportByteLength);
    }
    return 0;
}

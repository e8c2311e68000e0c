// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/DescriptorParser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using hid::DescriptorError;
using hid::parseReportDescriptor;
using hid::ReportLayout;
using hid::ValueCaps;
using Bytes = std::vector<uint8_t>;

namespace {

// The fields of a record that decide which report and which bytes it describes.
struct Rec
{
    uint8_t id;
    uint16_t count;
    uint16_t bitSize;
    uint16_t page;
    uint16_t usageMin;
    uint16_t usageMax;
    bool isRange = false;

    bool operator==(const Rec&) const = default;
};

void PrintTo(const Rec& r, std::ostream* os)
{
    *os << "{id " << int(r.id) << ", count " << r.count << ", bits " << r.bitSize << ", page 0x" << std::hex
        << r.page << ", usage 0x" << r.usageMin;
    if (r.isRange)
        *os << "..0x" << r.usageMax;
    *os << std::dec << "}";
}

Rec value(uint8_t id, uint16_t count, uint16_t bitSize, uint16_t page, uint16_t usage)
{
    return {id, count, bitSize, page, usage, usage, false};
}

Rec range(uint8_t id, uint16_t count, uint16_t bitSize, uint16_t page, uint16_t min, uint16_t max)
{
    return {id, count, bitSize, page, min, max, true};
}

std::vector<Rec> summary(const std::vector<ValueCaps>& records)
{
    std::vector<Rec> out;
    for (const ValueCaps& r : records)
        out.push_back({r.ReportID, r.ReportCount, r.BitSize, r.UsagePage, r.UsageMin, r.UsageMax, r.IsRange});
    return out;
}

// Devices written the way the HID specification's examples write them.

const Bytes kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, //   Generic Desktop, Keyboard, Collection (Application)
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, //   Key Codes, Usage Minimum (224), Usage Maximum (231)
    0x15, 0x00, 0x25, 0x01,             //   Logical Minimum (0), Logical Maximum (1)
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, //   8 × 1 bit: Input (Data, Variable, Absolute): modifiers
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01, //   1 × 8 bits: Input (Constant): reserved byte
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08, //   5 × 1 bit, LEDs
    0x19, 0x01, 0x29, 0x05, 0x91, 0x02, //   Usage Minimum (1), Usage Maximum (5), Output (Data, Variable)
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01, //   1 × 3 bits: Output (Constant): LED padding
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, //   6 × 8 bits, Logical Minimum (0)
    0x25, 0x65, 0x05, 0x07, 0x19, 0x00, //   Logical Maximum (101), Key Codes, Usage Minimum (0)
    0x29, 0x65, 0x81, 0x00,             //   Usage Maximum (101), Input (Data, Array): key array
    0xC0,                               // End Collection
};

const Bytes kWheelMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, // Generic Desktop, Mouse, Collection (Application)
    0x09, 0x01, 0xA1, 0x00,             //   Pointer, Collection (Physical)
    0x05, 0x09, 0x19, 0x01, 0x29, 0x03, //     Buttons 1 to 3
    0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, // 3 × 1 bit
    0x95, 0x01, 0x75, 0x05, 0x81, 0x01,                         //     5 bits of padding
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38,             // X, Y, Wheel
    0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, // 3 × 8 bits, Input (Data, Var, Relative)
    0xC0, 0xC0,
};

// Like the terminal endpoint: vendor page, two output reports told apart by their
// report count, one input report.
const Bytes kVendorThreeReports = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, // Usage Page (0xFF00), Usage (1), Collection (Application)
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, //   0..255, 8 bits
    0x85, 0x01, 0x95, 0x08, 0x09, 0x02, 0x91, 0x02, // Report ID 1: 8 × 8 bits output
    0x85, 0x02, 0x95, 0x28, 0x09, 0x03, 0x91, 0x02, // Report ID 2: 40 × 8 bits output
    0x85, 0x03, 0x95, 0x40, 0x09, 0x04, 0x81, 0x02, // Report ID 3: 64 × 8 bits input
    0xC0,
};

// No report ID; a 12-bit feature value with every global that a record carries,
// padded to a whole byte by a constant item without usage.
const Bytes kVendorNoReportIds = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,       //
    0x09, 0x10, 0x15, 0x00, 0x26, 0xFF, 0x0F,       // Usage (0x10), Logical 0..4095
    0x35, 0xF6, 0x45, 0x0A,                         // Physical -10..10
    0x65, 0x11, 0x55, 0x0E,                         // Unit (cm), Unit Exponent (-2)
    0x75, 0x0C, 0x95, 0x01, 0xB1, 0x42,             // 1 × 12 bits: Feature (Data, Var, Abs, Null State)
    0x75, 0x04, 0xB1, 0x03,                         // 4 bits: Feature (Constant): padding
    0x09, 0x11, 0x75, 0x10, 0x95, 0x03, 0x81, 0x02, // Usage (0x11), 3 × 16 bits input
    0xC0,
};

const Bytes kTwoCollections = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01,       // Mouse, Report ID 1
    0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F,       //   X, Y, -127..127
    0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0,             //   2 × 8 bits input
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, // Vendor, Report ID 2
    0x19, 0x20, 0x29, 0x23, 0x15, 0x00, 0x26, 0xFF, 0x00, //   Usages 0x20..0x23, 0..255
    0x75, 0x08, 0x95, 0x04, 0xB1, 0x02, 0xC0,             //   4 × 8 bits feature
};

struct LayoutCase
{
    const char* name;
    Bytes descriptor;
    uint16_t inputLength, outputLength, featureLength;
    std::vector<Rec> input, output, feature;
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

class LayoutTest : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(LayoutTest, GivesLengthsAndRecordsInQueryOrder)
{
    const LayoutCase& c = GetParam();
    const ReportLayout layout = parseReportDescriptor(c.descriptor);
    EXPECT_EQ(layout.caps.InputReportByteLength, c.inputLength);
    EXPECT_EQ(layout.caps.OutputReportByteLength, c.outputLength);
    EXPECT_EQ(layout.caps.FeatureReportByteLength, c.featureLength);
    EXPECT_EQ(summary(layout.valueCaps(hid::Input)), c.input);
    EXPECT_EQ(summary(layout.valueCaps(hid::Output)), c.output);
    EXPECT_EQ(summary(layout.valueCaps(hid::Feature)), c.feature);
    EXPECT_EQ(layout.caps.NumberInputValueCaps, c.input.size());
    EXPECT_EQ(layout.caps.NumberOutputValueCaps, c.output.size());
    EXPECT_EQ(layout.caps.NumberFeatureValueCaps, c.feature.size());
}

// Wraps the items of one report in an application collection of the vendor page.
Bytes inVendorCollection(const Bytes& items)
{
    Bytes d = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01};
    d.insert(d.end(), items.begin(), items.end());
    d.push_back(0xC0);
    return d;
}

INSTANTIATE_TEST_SUITE_P(Devices, LayoutTest,
                         testing::Values(
                             // Modifier bits, the reserved byte and the key array are all button items.
                             LayoutCase{"BootKeyboard", kBootKeyboard, 9, 2, 0, {}, {}, {}},
                             LayoutCase{
                                 "WheelMouse",
                                 kWheelMouse,
                                 5,
                                 0,
                                 0,
                                 {value(0, 1, 8, 1, 0x38), value(0, 1, 8, 1, 0x31), value(0, 1, 8, 1, 0x30)},
                                 {},
                                 {}},
                             LayoutCase{"VendorThreeReports",
                                        kVendorThreeReports,
                                        65,
                                        41,
                                        0,
                                        {value(3, 64, 8, 0xFF00, 4)},
                                        {value(1, 8, 8, 0xFF00, 2), value(2, 40, 8, 0xFF00, 3)},
                                        {}},
                             LayoutCase{"VendorNoReportIds",
                                        kVendorNoReportIds,
                                        7,
                                        0,
                                        3,
                                        {value(0, 3, 16, 0xFF00, 0x11)},
                                        {},
                                        {value(0, 1, 12, 0xFF00, 0x10)}},
                             LayoutCase{"TwoCollections",
                                        kTwoCollections,
                                        3,
                                        0,
                                        5,
                                        {value(1, 1, 8, 1, 0x31), value(1, 1, 8, 1, 0x30)},
                                        {},
                                        {range(2, 4, 8, 0xFF00, 0x20, 0x23)}}),
                         [](const auto& info) { return std::string(info.param.name); });

// How the fields of one value item are shared among its usages, and which items
// give records at all. All 8-bit input items of the vendor page, no report ID.
INSTANTIATE_TEST_SUITE_P(
    Items, LayoutTest,
    testing::Values(
        LayoutCase{"LastUsageTakesRemainingFields",
                   inVendorCollection({0x09, 0x01, 0x09, 0x02, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02}),
                   5,
                   0,
                   0,
                   {value(0, 3, 8, 0xFF00, 2), value(0, 1, 8, 0xFF00, 1)},
                   {},
                   {}},
        LayoutCase{
            "UsagesBeyondReportCountGiveNoRecord",
            inVendorCollection({0x09, 0x01, 0x09, 0x02, 0x09, 0x03, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02}),
            3,
            0,
            0,
            {value(0, 1, 8, 0xFF00, 2), value(0, 1, 8, 0xFF00, 1)},
            {},
            {}},
        LayoutCase{
            "RangeTakesItsSizeThenSingleUsageTheRest",
            inVendorCollection({0x19, 0x01, 0x29, 0x04, 0x09, 0x09, 0x75, 0x08, 0x95, 0x08, 0x81, 0x02}),
            9,
            0,
            0,
            {value(0, 4, 8, 0xFF00, 9), range(0, 4, 8, 0xFF00, 1, 4)},
            {},
            {}},
        LayoutCase{"RangeCutShortByReportCount",
                   inVendorCollection({0x29, 0x08, 0x19, 0x01, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02}),
                   4,
                   0,
                   0,
                   {range(0, 3, 8, 0xFF00, 1, 8)},
                   {},
                   {}},
        LayoutCase{"ExtendedUsageCarriesItsOwnPage",
                   inVendorCollection({0x0B, 0xE9, 0x00, 0x0C, 0x00, 0x75, 0x10, 0x95, 0x01, 0x81, 0x02}),
                   3,
                   0,
                   0,
                   {value(0, 1, 16, 0x000C, 0xE9)},
                   {},
                   {}},
        // Wide array items and 1-bit variables are buttons; both still take room.
        LayoutCase{"ArrayAndOneBitItemsAreButtons",
                   inVendorCollection({0x09, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x00, //
                                       0x09, 0x02, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02}),
                   4,
                   0,
                   0,
                   {},
                   {},
                   {}},
        LayoutCase{"ConstantWithUsageIsAValue",
                   inVendorCollection({0x09, 0x05, 0x75, 0x08, 0x95, 0x01, 0x81, 0x03}),
                   2,
                   0,
                   0,
                   {value(0, 1, 8, 0xFF00, 5)},
                   {},
                   {}},
        LayoutCase{"DataItemWithoutUsageGivesUsageZero",
                   inVendorCollection({0x75, 0x08, 0x95, 0x02, 0x81, 0x02}),
                   3,
                   0,
                   0,
                   {value(0, 2, 8, 0xFF00, 0)},
                   {},
                   {}},
        LayoutCase{"ReportCountZeroGivesNothing",
                   inVendorCollection({0x09, 0x01, 0x75, 0x08, 0x95, 0x00, 0x81, 0x02}),
                   0,
                   0,
                   0,
                   {},
                   {},
                   {}},
        // Usage (1) belongs to the first item only; the second is then padding.
        LayoutCase{"LocalsEndWithTheirMainItem",
                   inVendorCollection({0x09, 0x01, 0x75, 0x08, 0x95, 0x01, 0xB1, 0x03, 0xB1, 0x03}),
                   0,
                   0,
                   3,
                   {},
                   {},
                   {value(0, 1, 8, 0xFF00, 1)}},
        // Push keeps report ID 1 and 8 bits while the next item uses ID 2 and 16 bits.
        LayoutCase{"PopRestoresPushedGlobals",
                   inVendorCollection({0x85, 0x01, 0x75, 0x08, 0x95, 0x01, 0xA4,       //
                                       0x85, 0x02, 0x75, 0x10, 0x09, 0x01, 0x81, 0x02, //
                                       0xB4, 0x09, 0x02, 0x81, 0x02}),
                   3,
                   0,
                   0,
                   {value(2, 1, 16, 0xFF00, 1), value(1, 1, 8, 0xFF00, 2)},
                   {},
                   {}},
        // The longest report sets the length, however the IDs are ordered.
        LayoutCase{"LengthIsTheLongestReport",
                   inVendorCollection({0x75, 0x08, 0x85, 0x05, 0x95, 0x10, 0x09, 0x01, 0x81, 0x02, //
                                       0x85, 0x02, 0x95, 0x02, 0x09, 0x02, 0x81, 0x02,             //
                                       0x85, 0x05, 0x95, 0x01, 0x81, 0x03}),
                   18,
                   0,
                   0,
                   {value(5, 16, 8, 0xFF00, 1), value(2, 2, 8, 0xFF00, 2)},
                   {},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DescriptorParser, MouseRecordCarriesItsItemAndLinkCollection)
{
    const ReportLayout layout = parseReportDescriptor(kWheelMouse);
    ASSERT_EQ(layout.input.size(), 3u);
    const ValueCaps& wheel = layout.input[0];
    EXPECT_EQ(wheel.BitField, 0x06);
    EXPECT_FALSE(wheel.IsAbsolute);
    EXPECT_FALSE(wheel.HasNull);
    EXPECT_EQ(wheel.LinkCollection, 1); // the physical Pointer collection inside the application
    EXPECT_EQ(wheel.LinkUsagePage, 0x01);
    EXPECT_EQ(wheel.LinkUsage, 0x01);
    EXPECT_EQ(wheel.LogicalMin, -127);
    EXPECT_EQ(wheel.LogicalMax, 127);
    EXPECT_EQ(layout.caps.UsagePage, 0x01);
    EXPECT_EQ(layout.caps.Usage, 0x02);
    EXPECT_EQ(layout.caps.NumberLinkCollectionNodes, 2);
}

TEST(DescriptorParser, RecordCarriesGlobalsOfItsItem)
{
    const ReportLayout layout = parseReportDescriptor(kVendorNoReportIds);
    ASSERT_EQ(layout.feature.size(), 1u);
    const ValueCaps& r = layout.feature[0];
    EXPECT_EQ(r.BitField, 0x42);
    EXPECT_TRUE(r.IsAbsolute);
    EXPECT_TRUE(r.HasNull);
    EXPECT_EQ(r.LinkCollection, 0);
    EXPECT_EQ(r.LinkUsagePage, 0xFF00);
    EXPECT_EQ(r.LinkUsage, 0x01);
    EXPECT_EQ(r.LogicalMin, 0);
    EXPECT_EQ(r.LogicalMax, 4095);
    EXPECT_EQ(r.PhysicalMin, -10);
    EXPECT_EQ(r.PhysicalMax, 10);
    EXPECT_EQ(r.Units, 0x11u);
    EXPECT_EQ(r.UnitsExp, 0x0Eu);
}

// Logical Minimum is signed at its own size; Maximum is signed only when Minimum is negative.
TEST(DescriptorParser, LogicalRangeSignExtension)
{
    struct Case
    {
        Bytes globals;
        int32_t min, max;
    };
    const Case cases[] = {
        {{0x15, 0x00, 0x25, 0xFF}, 0, 255},
        {{0x25, 0xFF, 0x15, 0x00}, 0, 255}, // Maximum declared first
        {{0x15, 0x81, 0x25, 0x7F}, -127, 127},
        {{0x15, 0xFF, 0x25, 0xFF}, -1, -1},
        {{0x15, 0x80, 0x26, 0xFF, 0x00}, -128, 255},
        {{0x16, 0x00, 0x80, 0x26, 0xFF, 0x7F}, -32768, 32767},
        {{0x17, 0x00, 0x00, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0xFF, 0x7F}, INT32_MIN, INT32_MAX},
        {{0x14, 0x24}, 0, 0}, // zero-size items
    };
    for (const Case& c : cases) {
        Bytes items = c.globals;
        items.insert(items.end(), {0x09, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02});
        const ReportLayout layout = parseReportDescriptor(inVendorCollection(items));
        ASSERT_EQ(layout.input.size(), 1u);
        EXPECT_EQ(layout.input[0].LogicalMin, c.min) << testing::PrintToString(c.globals);
        EXPECT_EQ(layout.input[0].LogicalMax, c.max) << testing::PrintToString(c.globals);
    }
}

TEST(DescriptorParser, EachTopLevelCollectionHasItsOwnCaps)
{
    const ReportLayout layout = parseReportDescriptor(kTwoCollections);
    ASSERT_EQ(layout.collections.size(), 2u);

    const hid::CollectionLayout& mouse = layout.collections[0];
    EXPECT_EQ(mouse.UsagePage, 0x01);
    EXPECT_EQ(mouse.Usage, 0x02);
    EXPECT_EQ(mouse.caps.InputReportByteLength, 3);
    EXPECT_EQ(mouse.caps.FeatureReportByteLength, 0);
    EXPECT_EQ(summary(mouse.input), (std::vector{value(1, 1, 8, 1, 0x31), value(1, 1, 8, 1, 0x30)}));
    EXPECT_TRUE(mouse.feature.empty());

    const hid::CollectionLayout& vendor = layout.collections[1];
    EXPECT_EQ(vendor.UsagePage, 0xFF00);
    EXPECT_EQ(vendor.Usage, 0x01);
    EXPECT_EQ(vendor.caps.InputReportByteLength, 0);
    EXPECT_EQ(vendor.caps.FeatureReportByteLength, 5);
    EXPECT_EQ(vendor.caps.NumberFeatureValueCaps, 1);
    EXPECT_EQ(vendor.feature[0].LinkCollection, 0); // node numbers start again in each collection

    // The device as a whole is named by its first collection.
    EXPECT_EQ(layout.caps.UsagePage, 0x01);
    EXPECT_EQ(layout.caps.Usage, 0x02);
    EXPECT_EQ(layout.caps.NumberLinkCollectionNodes, 2);
}

TEST(DescriptorParser, EmptyDescriptorHasNoReports)
{
    const ReportLayout layout = parseReportDescriptor({});
    EXPECT_EQ(layout.caps.InputReportByteLength, 0);
    EXPECT_TRUE(layout.collections.empty());
}

TEST(DescriptorParser, ValueCapsOfUnknownReportTypeIsEmpty)
{
    const ReportLayout layout = parseReportDescriptor(kVendorThreeReports);
    EXPECT_TRUE(layout.valueCaps(3).empty());
    EXPECT_TRUE(layout.valueCaps(0xFFFF).empty());
}

struct MalformedCase
{
    const char* name;
    Bytes descriptor;
    std::string message; // a part of the error message, with the offset
};

void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

class MalformedTest : public testing::TestWithParam<MalformedCase>
{
};

TEST_P(MalformedTest, ThrowsNamingTheOffset)
{
    const MalformedCase& c = GetParam();
    try {
        parseReportDescriptor(c.descriptor);
        FAIL() << "no DescriptorError";
    } catch (const DescriptorError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, MalformedTest,
    testing::Values(
        MalformedCase{"TruncatedItem",
                      {0x05, 0x01, 0x09, 0x02, 0x26, 0xFF},
                      "truncated by the end of the descriptor at offset 4"},
        MalformedCase{"TruncatedFourByteItem", {0x05, 0x01, 0x07, 0x00, 0x00, 0x00}, "at offset 2"},
        MalformedCase{"LongItem", {0x05, 0x01, 0xFE, 0x00, 0x10}, "long item (not supported) at offset 2"},
        MalformedCase{"ReservedItemType", {0x05, 0x01, 0x0D, 0x00}, "reserved type at offset 2"},
        MalformedCase{
            "EndCollectionWithoutCollection", {0x05, 0x01, 0xC0}, "without an open collection at offset 2"},
        MalformedCase{"UnclosedCollection",
                      {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0xC0},
                      "inside an open collection at offset 11"},
        MalformedCase{"ItemOutsideCollection",
                      {0x75, 0x08, 0x95, 0x01, 0x81, 0x02},
                      "outside any collection at offset 4"},
        MalformedCase{"ReportIdZero", inVendorCollection({0x85, 0x00}), "Report ID 0 at offset 7"},
        MalformedCase{"ReportIdAbove255", inVendorCollection({0x86, 0x00, 0x01}),
                      "larger than 255 at offset 7"},
        MalformedCase{"PopWithoutPush", inVendorCollection({0xA4, 0xB4, 0xB4}),
                      "Pop without Push at offset 9"},
        MalformedCase{"ReportCountBeyond16Bits", inVendorCollection({0x97, 0x00, 0x00, 0x01, 0x00}),
                      "Report Count 65536 too large at offset 7"},
        MalformedCase{"ReportSizeBeyond16Bits", inVendorCollection({0x77, 0x00, 0x00, 0x01, 0x00}),
                      "Report Size 65536 too large at offset 7"},
        MalformedCase{"OneItemLongerThanAReportCanBe",
                      inVendorCollection({0x76, 0xFF, 0xFF, 0x96, 0xFF, 0xFF, 0x81, 0x03}),
                      "longer than 65535 bytes at offset 13"},
        // Each item fits; together they overflow the 16-bit byte length of report 0.
        MalformedCase{"ItemsAddingUpBeyondAReport",
                      inVendorCollection({0x75, 0x08, 0x96, 0x00, 0x80, 0x81, 0x03, 0x81, 0x03}),
                      "report 0 longer than 65535 bytes at offset 14"},
        MalformedCase{"UsageMinimumWithoutMaximum",
                      inVendorCollection({0x19, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02}),
                      "Usage Minimum without Usage Maximum at offset 13"},
        MalformedCase{"UsageRangeReversed", inVendorCollection({0x19, 0x05, 0x29, 0x01}),
                      "Usage Minimum above Usage Maximum at offset 9"},
        MalformedCase{"UnknownMainItem", inVendorCollection({0xD0}), "unknown main item at offset 7"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a good descriptor parses when it ends between items and outside every
// collection, and is refused otherwise, saying why; none reads past its end (the
// sanitizer build catches a stray read).
TEST(DescriptorParser, EveryPrefixParsesOrThrows)
{
    for (const Bytes* d :
         {&kBootKeyboard, &kWheelMouse, &kVendorThreeReports, &kVendorNoReportIds, &kTwoCollections}) {
        // Where each short item ends, and how many collections are open there.
        std::map<size_t, int> depthAfterItem{{0, 0}};
        int depth = 0;
        for (size_t at = 0; at < d->size();) {
            const uint8_t prefix = (*d)[at];
            depth += (prefix & 0xFC) == 0xA0 ? 1 : (prefix & 0xFC) == 0xC0 ? -1 : 0;
            at += 1 + ((prefix & 3) == 3 ? 4 : (prefix & 3));
            depthAfterItem[at] = depth;
        }
        for (size_t n = 0; n <= d->size(); ++n) {
            SCOPED_TRACE(n);
            const auto item = depthAfterItem.find(n);
            const bool betweenItems = item != depthAfterItem.end();
            const Bytes prefix(d->begin(), d->begin() + n);
            try {
                parseReportDescriptor(prefix);
                EXPECT_TRUE(betweenItems && item->second == 0) << "a cut descriptor parsed";
            } catch (const DescriptorError& error) {
                EXPECT_THAT(error.what(), ::testing::HasSubstr(betweenItems ? "inside an open collection"
                                                                            : "item truncated"));
            }
        }
    }
}

} // namespace

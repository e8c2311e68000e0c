// SPDX-License-Identifier: GPL-3.0-or-later
// Plain records that the HID layer hands out: device identity, report capabilities
// and value capability records, shaped like the platform HID structures that the
// tests were first written against so that every field keeps its meaning.
#pragma once

#include <cstdint>

namespace hid {

// Status codes of the value-capability query (32-bit NTSTATUS values).
inline constexpr uint32_t kStatusSuccess = 0x00110000;          // HIDP_STATUS_SUCCESS
inline constexpr uint32_t kStatusInvalidPreparsed = 0xC0110001; // no layout: not checked out, unplugged
inline constexpr uint32_t kStatusInvalidReportType = 0xC0110002;
inline constexpr uint32_t kStatusBufferTooSmall = 0xC0110003;
inline constexpr uint32_t kStatusUsageNotFound = 0xC0110004; // no value item of that report type

enum ReportType : uint16_t
{
    Input = 0,
    Output = 1,
    Feature = 2
};

struct Attributes
{
    uint16_t VendorID = 0;
    uint16_t ProductID = 0;
    uint16_t VersionNumber = 0;
};

// Report capabilities of one device. Byte lengths count the whole report,
// including its leading report-ID byte; zero when the device has no such report.
struct Caps
{
    uint16_t Usage = 0;
    uint16_t UsagePage = 0;
    uint16_t InputReportByteLength = 0;
    uint16_t OutputReportByteLength = 0;
    uint16_t FeatureReportByteLength = 0;
    uint16_t NumberLinkCollectionNodes = 0;
    uint16_t NumberInputValueCaps = 0;
    uint16_t NumberOutputValueCaps = 0;
    uint16_t NumberFeatureValueCaps = 0;
};

// One value item of a report type. ReportCount is the number of fields of the item.
struct ValueCaps
{
    uint16_t UsagePage = 0;
    uint8_t ReportID = 0;
    bool IsAlias = false;
    uint16_t BitField = 0; // the main item's data bits (Data/Constant, Array/Variable, ...)
    uint16_t LinkCollection = 0;
    uint16_t LinkUsage = 0;
    uint16_t LinkUsagePage = 0;
    bool IsRange = false;
    bool IsStringRange = false;
    bool IsDesignatorRange = false;
    bool IsAbsolute = false;
    bool HasNull = false;
    uint16_t BitSize = 0; // Report Size
    uint16_t ReportCount = 0;
    int32_t LogicalMin = 0;
    int32_t LogicalMax = 0;
    int32_t PhysicalMin = 0;
    int32_t PhysicalMax = 0;
    uint32_t Units = 0;
    uint32_t UnitsExp = 0;
    // Usage when !IsRange (UsageMin == UsageMax == Usage), the range otherwise.
    uint16_t UsageMin = 0;
    uint16_t UsageMax = 0;
    uint16_t Usage() const { return UsageMin; }
};

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
// What sysfs tells about one hidraw node without opening it: the IDs, the product
// string and the report descriptor of the HID device behind it.
#pragma once

#include "Backend.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace hid {

inline constexpr size_t kMaxProductNameUnits = 254;
inline constexpr size_t kMaxReportDescriptorSize = 4096; // the kernel's own limit

// classEntry: <sysfs>/class/hidraw/hidrawN. The key is passed through untouched.
// A uevent that cannot be read leaves the IDs at zero: the node is still listed, so
// that a device that went half-way is seen by the diagnostics, and it matches no lookup.
// The product string is the USB device's own, and for a device without a USB parent
// (uhid, Bluetooth, I2C) the kernel's HID_NAME; productNameReadable is false when
// neither can be read. The port path is the USB device's folder name ("1-2.3"), else
// HID_PHYS; the serial number is the USB device's "serial", else HID_UNIQ.
DeviceIdentity readHidrawIdentity(const std::filesystem::path& classEntry, std::string key);

// Bytes of a sysfs string attribute as UTF-16: the one newline the kernel appends is
// dropped, the text ends at its first NUL and is cut to kMaxProductNameUnits units
// (never in the middle of a surrogate pair).
std::u16string productNameFromSysfs(std::string_view bytes);

} // namespace hid

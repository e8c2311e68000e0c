// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the terminal endpoint among the HID devices and reading its report layout.
#pragma once

#include "base/TerminalIdentity.h"
#include "hid/HidController.h"
#include "hid/HidDevice.h"

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace kv3 {

inline const QString kTerminalProductName = QString::fromUtf16(kTerminalProductString);
inline const QString kDeviceNotFound = QStringLiteral("没有发现设备");
// The udev rule in packaging/ that lets the user at the seat open the terminal's node.
inline const QString kAccessRuleName = QStringLiteral("70-kv3-terminal.rules");

// The device's product string as compared: every blank removed, characters up to
// U+0020 trimmed from both ends, a-z upper-cased.
QString deviceKey(const QString& productName);
// The wanted name as compared: a-z upper-cased.
QString wantedKey(const QString& productName);

// Checks out and returns the first device in list order whose vendor, product and
// product key match, that is the chosen one (TerminalChoiceKey: a port path, a USB
// serial number string, a node or a link to it; empty: any) and that opens; every
// other device it checked out is checked back in. A terminal that another process
// has checked out is passed over like one this process holds. Only devices with the
// wanted vendor and product are checked out (and so opened): the others, keyboards
// and security keys among them, are passed over on the IDs the list already holds.
// Throws Kv3Error of kind NotReady: for a choice that names more than one terminal,
// their places (ambiguousChoiceMessage), before any is opened; for one that names no
// terminal, what it names instead (notTheTerminalMessage, notAHidNodeMessage); else the
// open failure of the first matching device that did not open
// (cannotOpenMessage), else the holder of the first one that another process holds
// (inUseMessage), or "没有发现设备" when none matched or the matches were gone by the
// time they were opened.
hid::HidDevice* HID_SetUpDevice(hid::HidController& controller, uint16_t vendorId, uint16_t productId,
                                const QString& productName, const QString& choice = {});

// The error for a terminal that another process has checked out, naming that process
// when the system tells ("kv3-test-run (process 1234)").
QString inUseMessage(const QString& node, const QString& holder);

// The error for a terminal whose node is there but does not open: the node, the
// system's reason and, when access was refused, how the udev rule grants it.
QString cannotOpenMessage(const QString& node, int error);

// The value capability records of a report type (0 input, 1 output); empty on failure.
std::vector<hid::ValueCaps> GetValueCaps(hid::HidDevice& device, uint16_t reportType);
// The report layout queries, over a device's records as GetValueCaps gives them (a
// test's session reads them once, at check-out):
// the report ID of the first output item whose report count is outLength, 0 when none;
uint8_t GetReportID(std::span<const hid::ValueCaps> outputCaps, int32_t outLength);
// the report count of the first input item with this report ID, 0 when none.
int32_t GetReportIDLen(std::span<const hid::ValueCaps> inputCaps, uint8_t reportId);

} // namespace kv3

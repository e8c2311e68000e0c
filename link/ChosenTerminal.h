// SPDX-License-Identifier: GPL-3.0-or-later
// Which listed devices a station's choice of terminal names, and what the lookup says
// when the choice names no terminal or more than one: a station with two units of one
// serial number must never test the other's unit.
#pragma once

#include "hid/HidDevice.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kv3 {

// The identity the lookup wants: the terminal endpoint's, as HID_SetUpDevice is given it.
struct WantedDevice
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    QString productName;
};

// Why a listed device is not the wanted one: each identity field that differs.
struct DeviceMismatch
{
    bool vendorId = false;
    bool productId = false;
    bool productString = false;

    bool any() const { return vendorId || productId || productString; }
};
DeviceMismatch deviceMismatch(const hid::HidDevice& device, const WantedDevice& wanted);

// A choice as the lookup compares it: the text as given, and, for a path that leads
// to a node through links (a udev rule's /dev/kv3-fixture-1), the node it leads to.
class TerminalChoiceKey
{
public:
    explicit TerminalChoiceKey(const QString& choice);

    bool isEmpty() const { return m_choice.isEmpty(); }
    const QString& text() const { return m_choice; }
    // Whether the choice names the device by port path, USB serial number string or
    // node ("/dev/hidraw3", "hidraw3", or a link to the node); every device does when
    // nothing is chosen.
    bool names(const hid::DeviceIdentity& device) const;
    // A path that is there in the file system (a node, a link, any file).
    bool isExistingPath() const { return !m_target.isEmpty(); }

private:
    QString m_choice;
    QString m_target; // the path's own target, links followed; empty unless it exists
};

// The place of a terminal as the messages name it: "1-2 (/dev/hidraw0)", or the node
// alone where the device has no port path.
QString candidateText(const hid::DeviceIdentity& device);

// The error for a choice that names several terminals, with their places.
QString ambiguousChoiceMessage(const QString& choice, const QStringList& candidates);
// The error for a choice that names a device that is not the terminal: what it is and
// which of its identity fields differ.
QString notTheTerminalMessage(const hid::HidDevice& device, const WantedDevice& wanted);
// The error for a path that is there but is no HID device's node.
QString notAHidNodeMessage(const QString& path);

} // namespace kv3

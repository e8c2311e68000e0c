// SPDX-License-Identifier: GPL-3.0-or-later
#include "DeviceList.h"

#include "ChosenTerminal.h"
#include "TerminalLink.h"
#include "hid/HidController.h"

#include <QString>
#include <cstdio>
#include <string>
#include <vector>

namespace kv3 {

namespace {

std::string hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

// Control characters are shown escaped: a tab or a line break decides a match, and
// would be invisible printed as they are.
std::string quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x") + QString::number(unsigned(u), 16).rightJustified(2, u'0').toUpper();
        else if (u == u'"' || u == u'\\')
            out += QStringLiteral("\\") + c;
        else
            out += c;
    }
    return (out + QChar(u'"')).toStdString();
}

const WantedDevice kTerminal{kTerminalVendorId, kTerminalProductId, kTerminalProductName};

std::vector<std::string> differences(const hid::HidDevice& device)
{
    const DeviceMismatch mismatch = deviceMismatch(device, kTerminal);
    std::vector<std::string> fields;
    if (mismatch.vendorId)
        fields.push_back("vendor id");
    if (mismatch.productId)
        fields.push_back("product id");
    if (mismatch.productString)
        fields.push_back("product string");
    return fields;
}

// The other terminals of the list with the device's serial number: a choice by that
// serial is refused, so the block says how to choose instead.
std::vector<int> sameSerial(const hid::HidController& controller, int index)
{
    std::vector<int> others;
    const std::u16string& serial = controller.deviceAt(index)->identity().serialNumber;
    if (serial.empty())
        return others;
    for (int i = 0; i < controller.deviceCount(); ++i) {
        const hid::HidDevice& other = *controller.deviceAt(i);
        if (i != index && other.identity().serialNumber == serial && !deviceMismatch(other, kTerminal).any())
            others.push_back(i);
    }
    return others;
}

std::string block(int index, hid::HidController& controller)
{
    const hid::HidDevice& device = *controller.deviceAt(index);
    std::string out = "[" + std::to_string(index) + "] " + device.identity().key + "\n";
    out += "  id: " + hex4(device.Attributes().VendorID) + ":" + hex4(device.Attributes().ProductID) + "\n";
    out += "  product: ";
    out += device.identity().productNameReadable ? quoted(device.ProductName()) : std::string("(unreadable)");
    out += "\n";
    // Where the device is and which unit it is: what a terminal is chosen by.
    const hid::DeviceIdentity& identity = device.identity();
    out += "  port: " + (identity.portPath.empty() ? std::string("(none)") : identity.portPath) + "\n";
    out += "  serial: " +
           (identity.serialNumber.empty() ? std::string("(none)")
                                          : quoted(QString::fromStdU16String(identity.serialNumber))) +
           "\n";

    const auto differing = differences(device);
    if (const auto others = differing.empty() ? sameSerial(controller, index) : std::vector<int>();
        !others.empty()) {
        out.pop_back();
        out += " (not unique: also";
        for (const int other : others)
            out += " [" + std::to_string(other) + "]";
        out += "; choose by port or node)\n";
    }
    if (differing.empty()) {
        out += "  terminal: yes\n";
        const std::string holder = controller.backend().holderOf(identity);
        out += "  in use: " + (holder.empty() ? std::string("no") : "by " + holder) + "\n";
    } else {
        out += "  terminal: no, differs in ";
        for (size_t i = 0; i < differing.size(); ++i)
            out += (i > 0 ? ", " : "") + differing[i];
        out += "\n";
    }

    const hid::Caps& caps = device.Caps();
    out += "  report bytes: input " + std::to_string(caps.InputReportByteLength) + ", output " +
           std::to_string(caps.OutputReportByteLength) + ", feature " +
           std::to_string(caps.FeatureReportByteLength) + "\n";
    out += "  output items:";
    const auto& items = device.layout().output;
    if (items.empty())
        out += " none";
    for (const hid::ValueCaps& item : items)
        out += " (id " + std::to_string(item.ReportID) + ", count " + std::to_string(item.ReportCount) + ")";
    return out + "\n";
}

} // namespace

std::string deviceListText(hid::HidController& controller)
{
    if (controller.deviceCount() == 0)
        return "no HID devices\n";
    std::string out;
    for (int i = 0; i < controller.deviceCount(); ++i)
        out += block(i, controller);
    return out;
}

} // namespace kv3

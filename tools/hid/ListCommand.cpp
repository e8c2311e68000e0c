// SPDX-License-Identifier: GPL-3.0-or-later
// "kv3-hid list": every HID device the HID layer sees, as the terminal lookup sees it,
// for a technician whose terminal is "not found".
#include "ListCommand.h"

#include "hid/HidController.h"
#include "hid/PlatformBackend.h"
#include "link/TerminalLink.h"

#include <QString>
#include <cstdio>
#include <string>
#include <vector>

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

std::vector<std::string> differences(const hid::HidDevice& device)
{
    std::vector<std::string> fields;
    if (device.Attributes().VendorID != kv3::kTerminalVendorId)
        fields.push_back("vendor id");
    if (device.Attributes().ProductID != kv3::kTerminalProductId)
        fields.push_back("product id");
    if (kv3::deviceKey(device.ProductName()) != kv3::wantedKey(kv3::kTerminalProductName))
        fields.push_back("product string");
    return fields;
}

std::string block(int index, const hid::HidDevice& device, hid::Backend& backend)
{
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
    if (differing.empty()) {
        out += "  terminal: yes\n";
        const std::string holder = backend.holderOf(identity);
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
        out += block(i, *controller.deviceAt(i), controller.backend());
    return out;
}

int runListCommand(int argc, char**)
{
    if (argc != 0) {
        std::fputs("Usage: kv3-hid list\n", stderr);
        return 2;
    }
    hid::HidController controller(hid::makePlatformBackend());
    controller.refresh();
    std::fputs(deviceListText(controller).c_str(), stdout);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalLink.h"

#include "AsciiText.h"
#include "ChosenTerminal.h"
#include "base/Kv3Error.h"

#include <cerrno>
#include <cstring>

namespace kv3 {

QString deviceKey(const QString& productName)
{
    QString key = productName;
    key.remove(QChar(u' '));
    return upperAsciiLetters(trimControlAndBlank(key));
}

QString wantedKey(const QString& productName)
{
    return upperAsciiLetters(productName);
}

namespace {

// The plugged-in devices a lookup may take, in list order: the wanted identity, and the
// chosen one when a choice is made. A choice that names several is refused here, before
// any is opened, so that a held one is never stood in for by its namesake; a choice that
// names none says what it names instead.
std::vector<int> candidatesOf(const hid::HidController& controller, const WantedDevice& wanted,
                              const TerminalChoiceKey& choice)
{
    std::vector<int> candidates;
    const hid::HidDevice* chosenOther = nullptr; // a device the choice names that is no terminal
    for (int idx = 0; idx < controller.deviceCount(); ++idx) {
        const hid::HidDevice* listed = controller.deviceAt(idx);
        if (!listed || !listed->IsPluggedIn())
            continue;
        // The IDs come with the list entry: checking out opens the device, which only
        // a candidate needs.
        const bool idsMatch = listed->Attributes().VendorID == wanted.vendorId &&
                              listed->Attributes().ProductID == wanted.productId;
        if (choice.isEmpty()) {
            if (idsMatch)
                candidates.push_back(idx);
            continue;
        }
        if (!choice.names(listed->identity()))
            continue;
        if (!deviceMismatch(*listed, wanted).any())
            candidates.push_back(idx);
        else if (!chosenOther)
            chosenOther = listed;
    }
    if (choice.isEmpty())
        return candidates;
    if (candidates.size() > 1) {
        QStringList places;
        for (const int idx : candidates)
            places += candidateText(controller.deviceAt(idx)->identity());
        throw Kv3Error(ambiguousChoiceMessage(choice.text(), places), ErrorKind::NotReady);
    }
    if (candidates.empty() && chosenOther)
        throw Kv3Error(notTheTerminalMessage(*chosenOther, wanted), ErrorKind::NotReady);
    if (candidates.empty() && choice.isExistingPath())
        throw Kv3Error(notAHidNodeMessage(choice.text()), ErrorKind::NotReady);
    return candidates;
}

} // namespace

hid::HidDevice* HID_SetUpDevice(hid::HidController& controller, uint16_t vendorId, uint16_t productId,
                                const QString& productName, const QString& choice)
{
    const WantedDevice wantedDevice{vendorId, productId, productName};
    const QString wanted = wantedKey(productName);
    QString openFailure;
    QString inUse;
    // Every candidate is looked at once, so a device that is checked out elsewhere
    // costs its own pass only and never hides the devices behind it.
    for (const int idx : candidatesOf(controller, wantedDevice, TerminalChoiceKey(choice))) {
        hid::HidDevice* device = nullptr;
        if (!controller.CheckOutByIndex(device, idx))
            continue;
        if (deviceKey(device->ProductName()) != wanted) {
            controller.CheckIn(device);
            continue;
        }
        const int error = device->openError();
        if (error == 0)
            return device;
        // A node that went between listing and opening is a terminal not found; any
        // other refusal is told, since the terminal is there and waiting would hide it.
        const QString node = QString::fromStdString(device->identity().key);
        if (error == EBUSY && inUse.isEmpty())
            inUse =
                inUseMessage(node, QString::fromStdString(controller.backend().holderOf(device->identity())));
        else if (error != EBUSY && error != ENOENT && error != ENODEV && openFailure.isEmpty())
            openFailure = cannotOpenMessage(node, error);
        controller.CheckIn(device);
    }
    throw Kv3Error(!openFailure.isEmpty() ? openFailure
                   : !inUse.isEmpty()     ? inUse
                                          : kDeviceNotFound,
                   ErrorKind::NotReady);
}

QString inUseMessage(const QString& node, const QString& holder)
{
    if (holder.isEmpty())
        return QStringLiteral("终端设备 %1 正被另一个程序使用").arg(node);
    return QStringLiteral("终端设备 %1 正被另一个程序使用：%2").arg(node, holder);
}

QString cannotOpenMessage(const QString& node, int error)
{
    QString message =
        QStringLiteral("无法打开终端设备 %1：%2").arg(node, QString::fromLocal8Bit(std::strerror(error)));
    if (error == EACCES || error == EPERM) {
        message += QStringLiteral("。\n请安装 udev 规则 %1 授予访问权限：\n"
                                  "sudo cp packaging/%1 /etc/udev/rules.d/\n"
                                  "sudo udevadm control --reload\n"
                                  "sudo udevadm trigger --subsystem-match=hidraw\n"
                                  "（详见 packaging/README.md）")
                       .arg(kAccessRuleName);
    }
    return message;
}

std::vector<hid::ValueCaps> GetValueCaps(hid::HidDevice& device, uint16_t reportType)
{
    std::vector<hid::ValueCaps> caps(256);
    uint16_t count = 256;
    device.setReportTypeParam(reportType);
    if (device.GetValueCaps(caps.data(), count) != hid::kStatusSuccess)
        return {};
    caps.resize(count);
    return caps;
}

uint8_t GetReportID(std::span<const hid::ValueCaps> outputCaps, int32_t outLength)
{
    for (const hid::ValueCaps& record : outputCaps) {
        if (static_cast<int32_t>(record.ReportCount) == outLength)
            return record.ReportID;
    }
    return 0;
}

int32_t GetReportIDLen(std::span<const hid::ValueCaps> inputCaps, uint8_t reportId)
{
    for (const hid::ValueCaps& record : inputCaps) {
        if (record.ReportID == reportId)
            return record.ReportCount;
    }
    return 0;
}

} // namespace kv3

#include "TerminalLink.h"

#include "AsciiText.h"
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

bool isChosenTerminal(const hid::DeviceIdentity& device, const QString& choice)
{
    if (choice.isEmpty())
        return true;
    const QString node = QString::fromStdString(device.key);
    return choice == QString::fromStdString(device.portPath) ||
           (!device.serialNumber.empty() && choice == QString::fromStdU16String(device.serialNumber)) ||
           choice == node || choice == node.section(QLatin1Char('/'), -1);
}

hid::HidDevice* HID_SetUpDevice(hid::HidController& controller, uint16_t vendorId, uint16_t productId,
                                const QString& productName, const QString& choice)
{
    const QString wanted = wantedKey(productName);
    QString openFailure;
    QString inUse;
    // Every position of the list is looked at once, so a device that is checked out
    // elsewhere costs its own pass only and never hides the devices behind it.
    const int count = controller.deviceCount();
    for (int idx = 0; idx < count; ++idx) {
        // The IDs come with the list entry: checking out opens the device, which only
        // a candidate needs.
        const hid::HidDevice* listed = controller.deviceAt(idx);
        if (!listed || listed->Attributes().VendorID != vendorId ||
            listed->Attributes().ProductID != productId || !isChosenTerminal(listed->identity(), choice))
            continue;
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

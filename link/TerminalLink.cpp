#include "TerminalLink.h"

#include "AsciiText.h"
#include "Kv3Error.h"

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

hid::HidDevice* HID_SetUpDevice(hid::HidController& controller, uint16_t vendorId, uint16_t productId,
                                const QString& productName)
{
    const QString wanted = wantedKey(productName);
    // Every position of the list is looked at once, so a device that is checked out
    // elsewhere costs its own pass only and never hides the devices behind it.
    const int count = controller.deviceCount();
    for (int idx = 0; idx < count; ++idx) {
        hid::HidDevice* device = nullptr;
        if (!controller.CheckOutByIndex(device, idx))
            continue;
        if (device->Attributes().VendorID != vendorId || device->Attributes().ProductID != productId) {
            controller.CheckIn(device);
            continue;
        }
        if (deviceKey(device->ProductName()) == wanted)
            return device;
        controller.CheckIn(device);
    }
    throw Kv3Error(kDeviceNotFound);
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

uint8_t GetReportID(hid::HidDevice& device, int32_t outLength)
{
    for (const hid::ValueCaps& record : GetValueCaps(device, hid::Output)) {
        if (static_cast<int32_t>(record.ReportCount) == outLength)
            return record.ReportID;
    }
    return 0;
}

int32_t GetReportIDLen(hid::HidDevice& device, uint8_t reportId)
{
    return reportCountOf(GetValueCaps(device, hid::Input), reportId);
}

int32_t reportCountOf(std::span<const hid::ValueCaps> inputCaps, uint8_t reportId)
{
    for (const hid::ValueCaps& record : inputCaps) {
        if (record.ReportID == reportId)
            return record.ReportCount;
    }
    return 0;
}

} // namespace kv3

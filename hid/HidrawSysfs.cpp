// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidrawSysfs.h"

#include <QString>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

namespace hid {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBusUsb = 0x03;

std::optional<std::string> readFile(const fs::path& path, size_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(maxBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(maxBytes));
    if (in.bad())
        return std::nullopt;
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

std::optional<uint32_t> parseHex(std::string_view text)
{
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

struct Uevent
{
    uint32_t bus = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::optional<std::string> name;
    std::string uniq; // HID_UNIQ: the serial number string, as the HID driver saw it
    std::string phys; // HID_PHYS: the place, as the HID driver saw it
};

// HID_ID=BBBB:VVVVVVVV:PPPPPPPP; the IDs are 32 bits wide there, USB's are 16.
void parseHidId(std::string_view value, Uevent& uevent)
{
    const size_t first = value.find(':');
    if (first == std::string_view::npos)
        return;
    const size_t second = value.find(':', first + 1);
    if (second == std::string_view::npos)
        return;
    const auto bus = parseHex(value.substr(0, first));
    const auto vendor = parseHex(value.substr(first + 1, second - first - 1));
    const auto product = parseHex(value.substr(second + 1));
    if (!bus || !vendor || !product)
        return;
    uevent.bus = *bus;
    uevent.vendorId = static_cast<uint16_t>(*vendor);
    uevent.productId = static_cast<uint16_t>(*product);
}

std::optional<Uevent> readUevent(const fs::path& path)
{
    const auto text = readFile(path, 4096);
    if (!text)
        return std::nullopt;
    Uevent uevent;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (name == "HID_ID")
            parseHidId(value, uevent);
        else if (name == "HID_NAME")
            uevent.name = std::string(value);
        else if (name == "HID_UNIQ")
            uevent.uniq = std::string(value);
        else if (name == "HID_PHYS")
            uevent.phys = std::string(value);
    }
    return uevent;
}

// The HID device sits on the USB interface, which sits on the USB device that holds
// the string descriptors and is named after its port path ("1-2.3").
fs::path usbDeviceOf(const fs::path& hidDevice)
{
    return hidDevice.parent_path().parent_path();
}

} // namespace

std::u16string productNameFromSysfs(std::string_view bytes)
{
    if (bytes.ends_with('\n'))
        bytes.remove_suffix(1);
    bytes = bytes.substr(0, bytes.find('\0'));
    std::u16string text =
        QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String();
    if (text.size() > kMaxProductNameUnits) {
        text.resize(kMaxProductNameUnits);
        if (QChar::isHighSurrogate(text.back()))
            text.pop_back();
    }
    return text;
}

DeviceIdentity readHidrawIdentity(const fs::path& classEntry, std::string key)
{
    DeviceIdentity identity;
    identity.key = std::move(key);

    std::error_code ec;
    const fs::path hidDevice = fs::canonical(classEntry / "device", ec);
    if (ec)
        return identity;

    const auto uevent = readUevent(hidDevice / "uevent");
    if (uevent) {
        identity.vendorId = uevent->vendorId;
        identity.productId = uevent->productId;
    }

    std::optional<std::string> product;
    std::optional<std::string> serial;
    const fs::path usbDevice = usbDeviceOf(hidDevice);
    // A USB device without a USB parent (uhid) has no string attributes up there.
    if (uevent && uevent->bus == kBusUsb && fs::exists(usbDevice / "busnum", ec)) {
        product = readFile(usbDevice / "product", 4096);
        serial = readFile(usbDevice / "serial", 4096);
        identity.portPath = usbDevice.filename().string();
    }
    if (uevent && identity.portPath.empty())
        identity.portPath = uevent->phys;
    if (!serial && uevent && !uevent->uniq.empty())
        serial = uevent->uniq;
    if (serial)
        identity.serialNumber = productNameFromSysfs(*serial);
    if (!product && uevent && uevent->name)
        product = uevent->name;
    if (product) {
        identity.productName = productNameFromSysfs(*product);
        identity.productNameReadable = true;
    }

    if (const auto descriptor = readFile(hidDevice / "report_descriptor", kMaxReportDescriptorSize))
        identity.reportDescriptor.assign(descriptor->begin(), descriptor->end());
    return identity;
}

} // namespace hid

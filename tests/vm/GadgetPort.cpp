// SPDX-License-Identifier: GPL-3.0-or-later
#include "GadgetPort.h"

#include "SystemError.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace vmterminal {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUdcClass = "/sys/class/udc";

// A configfs attribute takes its value in one write.
void writeAttribute(const fs::path& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        throw systemError(path.string());
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    const int error = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(bytes.size()))
        throw systemError(path.string(), n < 0 ? error : EIO);
}

std::string nthUdc(unsigned n)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kUdcClass, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    if (n >= names.size())
        throw std::runtime_error("no USB device controller " + std::to_string(n) +
                                 " in /sys/class/udc (dummy_hcd not loaded, or with fewer than num=" +
                                 std::to_string(n + 1) + "?)");
    return names[n];
}

// The HID function's minor number is that of the hidg node made for it: hidg0 for the
// first gadget unless configfs says otherwise.
fs::path hidgNode(const fs::path& function)
{
    std::FILE* dev = std::fopen((function / "dev").c_str(), "r");
    unsigned major = 0, minor = 0;
    const bool known = dev && std::fscanf(dev, "%u:%u", &major, &minor) == 2;
    if (dev)
        std::fclose(dev);
    return "/dev/hidg" + std::to_string(known ? minor : 0);
}

} // namespace

GadgetPort::GadgetPort(fs::path configfsRoot, UsbStrings strings, const Report& descriptor,
                       size_t reportLength, unsigned udc)
    : m_root(std::move(configfsRoot)), m_udc(udc)
{
    const fs::path english = m_root / "strings" / "0x409";
    const fs::path config = m_root / "configs" / "c.1";
    const fs::path function = m_root / "functions" / "hid.usb0";
    fs::create_directories(english);
    writeAttribute(m_root / "idVendor", "0x0483");
    writeAttribute(m_root / "idProduct", "0x5840");
    writeAttribute(m_root / "bcdUSB", "0x0200");
    writeAttribute(english / "manufacturer", strings.manufacturer);
    writeAttribute(english / "product", strings.product);
    writeAttribute(english / "serialnumber", strings.serialNumber);
    fs::create_directories(config / "strings" / "0x409");
    writeAttribute(config / "strings" / "0x409" / "configuration", "HID");
    writeAttribute(config / "MaxPower", "100");
    fs::create_directory(function);
    writeAttribute(function / "protocol", "0");
    writeAttribute(function / "subclass", "0");
    writeAttribute(function / "report_length", std::to_string(reportLength));
    writeAttribute(function / "report_desc", std::string(descriptor.begin(), descriptor.end()));
    fs::create_directory_symlink(function, config / "hid.usb0");
}

GadgetPort::~GadgetPort()
{
    try {
        unplug();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kv3-vm-terminal: %s\n", error.what());
    }
    removeFolders();
}

// In the reverse order of their making. configfs keeps a gadget's folders after its
// program ends, and each keeps one of the HID function's few minors (four in Linux
// 6.1): a guest that plays more terminals one after another would run out of them.
void GadgetPort::removeFolders() noexcept
{
    const fs::path config = m_root / "configs" / "c.1";
    ::unlink((config / "hid.usb0").c_str());
    for (const fs::path& folder : {config / "strings" / "0x409", config, m_root / "functions" / "hid.usb0",
                                   m_root / "strings" / "0x409", m_root})
        ::rmdir(folder.c_str());
}

void GadgetPort::plug()
{
    if (plugged())
        return;
    writeAttribute(m_root / "UDC", nthUdc(m_udc));
    // The node comes with the binding, before the host has enumerated the device.
    const fs::path node = hidgNode(m_root / "functions" / "hid.usb0");
    m_fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw systemError(node.string());
}

void GadgetPort::unplug()
{
    if (!plugged())
        return;
    ::close(m_fd);
    m_fd = -1;
    m_outgoing.clear();
    writeAttribute(m_root / "UDC", "\n");
}

short GadgetPort::pollEvents() const
{
    return static_cast<short>(POLLIN | (m_outgoing.empty() ? 0 : POLLOUT));
}

void GadgetPort::service(short revents, std::vector<Report>& received)
{
    if (!plugged())
        return;
    if (revents & POLLIN) {
        for (;;) {
            Report report(4096);
            const ssize_t n = ::read(m_fd, report.data(), report.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            if (n <= 0)
                throw systemError("hidg read", n < 0 ? errno : EIO);
            report.resize(static_cast<size_t>(n));
            received.push_back(std::move(report));
        }
    }
    if (revents & POLLOUT)
        sendWaiting();
}

void GadgetPort::send(const Report& report)
{
    if (!plugged())
        return;
    m_outgoing.push_back(report);
    sendWaiting();
}

// The function holds one report until the host polls for it; the rest wait here.
bool GadgetPort::mayOwnNode(const std::string& node) const
{
    // dummy_hcd pairs each device controller dummy_udc.N with the host controller
    // dummy_hcd.N, whose bus the gadget's USB device is enumerated on.
    std::string host = nthUdc(m_udc);
    if (const size_t udc = host.find("_udc."); udc != std::string::npos)
        host.replace(udc, 5, "_hcd.");
    std::error_code ec;
    const std::string device = fs::canonical("/sys/class/hidraw/" + node + "/device", ec).string();
    return !ec && device.find("/" + host + "/") != std::string::npos;
}

void GadgetPort::sendWaiting()
{
    while (!m_outgoing.empty()) {
        const Report& report = m_outgoing.front();
        const ssize_t n = ::write(m_fd, report.data(), report.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n < 0)
            throw systemError("hidg write");
        m_outgoing.pop_front();
    }
}

} // namespace vmterminal

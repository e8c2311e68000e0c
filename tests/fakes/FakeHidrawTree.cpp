// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeHidrawTree.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string hex(unsigned value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, value);
    return text;
}

std::string withoutNewline(std::string text)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A pty master whose other side has come and gone polls as hung up and reads EIO,
// as an open hidraw node of an unplugged device does.
int deadNode()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal for an unplugged node");
    const int other = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (other < 0)
        throw std::runtime_error("no pseudo-terminal for an unplugged node");
    termios raw{}; // no echo: what is written to the dead node never comes back
    ::tcgetattr(other, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(other, TCSANOW, &raw);
    ::close(other);
    return master;
}

} // namespace

std::string FakeHidraw::usbHidName(const std::optional<std::string>& manufacturer,
                                   const std::optional<std::string>& product)
{
    std::string name = manufacturer ? withoutNewline(*manufacturer) : std::string();
    if (product)
        name += (name.empty() ? "" : " ") + withoutNewline(*product);
    return name;
}

FakeHidrawTree::FakeHidrawTree()
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    fs::create_directories(fs::path(sysRoot()) / "class" / "hidraw");
    fs::create_directories(devRoot());
    fs::create_directories(procRoot());
    writeFile(fs::path(procRoot()) / "locks", "");
}

FakeHidrawTree::~FakeHidrawTree()
{
    for (const auto& [path, fd] : m_peers) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::string FakeHidrawTree::nodePath(unsigned number) const
{
    return (fs::path(devRoot()) / ("hidraw" + std::to_string(number))).string();
}

void FakeHidrawTree::add(const FakeHidraw& device)
{
    const fs::path sys(sysRoot());
    const std::string n = std::to_string(device.number);
    const std::string hidName = hex(device.bus, 4) + ":" + hex(device.vendorId, 4) + ":" +
                                hex(device.productId, 4) + "." + hex(++m_hidDevices, 4);
    const std::string port = device.usbPort.empty() ? "1-" + n : device.usbPort;
    fs::path usbDevice = fs::path("devices/pci0000:00/0000:00:14.0/usb1") / port;
    fs::path hidDir = device.usbParent ? usbDevice / (port + ":1.0") / hidName
                                       : fs::path("devices/virtual/misc/uhid") / hidName;
    fs::create_directories(sys / hidDir / "hidraw" / ("hidraw" + n));
    m_hidDirs[device.number] = hidDir.string();

    if (device.usbParent)
        writeFile(sys / usbDevice / "busnum", "1\n");
    if (device.usbParent && device.usbSerial)
        writeFile(sys / usbDevice / "serial", *device.usbSerial);
    if (device.usbParent && device.usbManufacturer)
        writeFile(sys / usbDevice / "manufacturer", *device.usbManufacturer);
    if (device.usbParent && device.usbProduct)
        writeFile(sys / usbDevice / "product", *device.usbProduct);
    if (device.withUevent) {
        std::string uevent = "DRIVER=hid-generic\nHID_ID=" + hex(device.bus, 4) + ":" +
                             hex(device.vendorId, 8) + ":" + hex(device.productId, 8) + "\n";
        if (device.hidName)
            uevent += "HID_NAME=" + *device.hidName + "\n";
        uevent += "HID_PHYS=" + device.hidPhys.value_or("usb-0000:00:14.0-" + n + "/input0") + "\n";
        uevent += "HID_UNIQ=" + device.hidUniq.value_or("") + "\n";
        writeFile(sys / hidDir / "uevent", uevent);
    }
    writeFile(sys / hidDir / "report_descriptor",
              std::string(device.descriptor.begin(), device.descriptor.end()));

    // As in sysfs: the class entry links to the node's folder below the HID device,
    // whose "device" link points back up to the HID device.
    const fs::path nodeDir = sys / hidDir / "hidraw" / ("hidraw" + n);
    fs::create_directory_symlink("../..", nodeDir / "device");
    fs::create_directory_symlink(fs::path("../..") / hidDir / "hidraw" / ("hidraw" + n),
                                 sys / "class" / "hidraw" / ("hidraw" + n));
    if (device.withNode)
        writeFile(nodePath(device.number), "");
}

void FakeHidrawTree::holdNode(unsigned number, int pid, const std::optional<std::string>& program)
{
    struct stat node;
    if (::stat(nodePath(number).c_str(), &node) != 0)
        throw std::runtime_error("no node to hold");
    char line[160];
    std::snprintf(line, sizeof line,
                  "1: -> FLOCK  ADVISORY  WRITE 99999 %02x:%02x:%llu 0 EOF\n"
                  "2: FLOCK  ADVISORY  WRITE %d %02x:%02x:%llu 0 EOF\n",
                  ::major(node.st_dev), ::minor(node.st_dev), static_cast<unsigned long long>(node.st_ino),
                  pid, ::major(node.st_dev), ::minor(node.st_dev),
                  static_cast<unsigned long long>(node.st_ino));
    std::ofstream(fs::path(procRoot()) / "locks", std::ios::app) << line;
    if (program) {
        fs::create_directories(fs::path(procRoot()) / std::to_string(pid));
        writeFile(fs::path(procRoot()) / std::to_string(pid) / "comm", *program + "\n");
    }
}

void FakeHidrawTree::removeNode(unsigned number)
{
    fs::remove(nodePath(number));
}

void FakeHidrawTree::removeSysfs(unsigned number)
{
    const fs::path sys(sysRoot());
    fs::remove(sys / "class" / "hidraw" / ("hidraw" + std::to_string(number)));
    fs::remove_all(sys / m_hidDirs.at(number));
}

void FakeHidrawTree::unplug(unsigned number)
{
    killOpenings(nodePath(number));
    removeNode(number);
    removeSysfs(number);
}

unsigned FakeHidrawTree::plugIn(FakeHidraw device)
{
    auto taken = [this](unsigned number) {
        if (fs::exists(fs::path(sysRoot()) / "class" / "hidraw" / ("hidraw" + std::to_string(number))))
            return true;
        for (const Opening& opening : m_openings) {
            if (opening.path == nodePath(number) && opening.stillOpen())
                return true;
        }
        return false;
    };
    device.number = 0;
    while (taken(device.number))
        ++device.number;
    add(device);
    return device.number;
}

bool FakeHidrawTree::Opening::stillOpen() const
{
    struct stat now;
    return ::fstat(fd, &now) == 0 && now.st_dev == device && now.st_ino == inode;
}

void FakeHidrawTree::killOpenings(const std::string& path)
{
    const int dead = deadNode();
    for (Opening& opening : m_openings) {
        if (opening.path != path || !opening.stillOpen())
            continue;
        // Swapped under the opener's own descriptor number: a poll already waiting
        // on the old file wakes at the peer's close below and then sees the dead one.
        ::dup3(dead, opening.fd, O_CLOEXEC);
        struct stat deadStat;
        ::fstat(dead, &deadStat);
        opening.device = deadStat.st_dev;
        opening.inode = deadStat.st_ino;
    }
    ::close(dead);
    if (const auto it = m_peers.find(path); it != m_peers.end() && it->second >= 0) {
        ::close(it->second);
        it->second = -1;
    }
}

std::unique_ptr<hid::HidrawBackend> FakeHidrawTree::makeBackend()
{
    return std::make_unique<hid::HidrawBackend>(sysRoot(), devRoot(), openFunction(), procRoot());
}

hid::HidrawBackend::OpenFunction FakeHidrawTree::openFunction()
{
    return [this](const char* path, int flags) { return fakeOpen(path, flags); };
}

int FakeHidrawTree::fakeOpen(const char* path, int flags)
{
    if (!fs::exists(path)) {
        errno = ENOENT;
        return -1;
    }
    if (const auto failure = m_openErrors.find(path); failure != m_openErrors.end()) {
        errno = failure->second;
        return -1;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    if (flags & O_NONBLOCK)
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    struct stat opened;
    ::fstat(ends[0], &opened);
    m_openings.push_back({path, ends[0], opened.st_dev, opened.st_ino});
    const auto [it, inserted] = m_peers.try_emplace(path, ends[1]);
    if (!inserted) {
        if (it->second >= 0)
            ::close(it->second);
        it->second = ends[1];
    }
    return ends[0];
}

int FakeHidrawTree::peer(unsigned number) const
{
    const auto it = m_peers.find(nodePath(number));
    return it == m_peers.end() ? -1 : it->second;
}

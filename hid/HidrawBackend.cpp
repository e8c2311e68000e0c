// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidrawBackend.h"

#include "HidrawChannel.h"
#include "HidrawLocks.h"
#include "HidrawSysfs.h"
#include "HidrawWatcher.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace hid {

namespace fs = std::filesystem;

namespace {

std::optional<unsigned> hidrawNumber(std::string_view name)
{
    constexpr std::string_view prefix = "hidraw";
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return std::nullopt;
    unsigned number = 0;
    const char* begin = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    const auto [last, ec] = std::from_chars(begin, end, number);
    if (ec != std::errc() || last != end)
        return std::nullopt;
    return number;
}

int systemOpen(const char* path, int flags)
{
    int fd;
    do {
        fd = ::open(path, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

HidrawBackend::HidrawBackend(std::string sysRoot, std::string devRoot, OpenFunction openFunction,
                             std::string procRoot)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot)), m_procRoot(std::move(procRoot)),
      m_open(openFunction ? std::move(openFunction) : OpenFunction(systemOpen))
{
}

HidrawBackend::~HidrawBackend() = default;

std::vector<DeviceIdentity> HidrawBackend::enumerate()
{
    std::vector<std::pair<unsigned, fs::path>> entries;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(m_sysRoot) / "class" / "hidraw", ec)) {
        if (const auto number = hidrawNumber(entry.path().filename().native()))
            entries.emplace_back(*number, entry.path());
    }
    std::sort(entries.begin(), entries.end());

    std::vector<DeviceIdentity> devices;
    for (const auto& [number, classEntry] : entries) {
        const fs::path node = fs::path(m_devRoot) / classEntry.filename();
        if (!fs::exists(node, ec))
            continue;
        devices.push_back(readHidrawIdentity(classEntry, node.string()));
    }
    return devices;
}

std::unique_ptr<DeviceChannel> HidrawBackend::open(const DeviceIdentity& device)
{
    const int fd = m_open(device.key.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (!lockNode(fd)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    return std::make_unique<HidrawChannel>(fd, descriptorUsesReportIds(device.reportDescriptor));
}

void HidrawBackend::startWatching(std::function<void()> onChange)
{
    m_watcher.reset();
    m_watcher = std::make_unique<HidrawWatcher>(m_devRoot, std::move(onChange));
}

std::string HidrawBackend::holderOf(const DeviceIdentity& device)
{
    return nodeLockHolder(m_procRoot, device.key);
}

std::unique_ptr<Backend> makeHidrawBackend()
{
    return std::make_unique<HidrawBackend>();
}

} // namespace hid

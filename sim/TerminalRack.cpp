// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalRack.h"

#include <cerrno>

namespace hid {

namespace {

std::string prefixOf(size_t slot)
{
    return std::to_string(slot + 1) + "|";
}

} // namespace

SimulatedTerminal& TerminalRack::add(std::string portPath, std::u16string serialNumber)
{
    m_slots.push_back({std::make_unique<SimulatedTerminal>(), std::move(portPath), std::move(serialNumber)});
    return *m_slots.back().terminal;
}

std::vector<DeviceIdentity> TerminalRack::enumerate()
{
    std::vector<DeviceIdentity> devices;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        for (DeviceIdentity device : m_slots[i].terminal->enumerate()) {
            device.key = prefixOf(i) + device.key;
            device.portPath = m_slots[i].portPath;
            device.serialNumber = m_slots[i].serialNumber;
            devices.push_back(std::move(device));
        }
    }
    return devices;
}

std::unique_ptr<DeviceChannel> TerminalRack::open(const DeviceIdentity& device)
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const std::string prefix = prefixOf(i);
        if (!device.key.starts_with(prefix))
            continue;
        DeviceIdentity own = device;
        own.key.erase(0, prefix.size());
        return m_slots[i].terminal->open(own);
    }
    errno = ENODEV;
    return nullptr;
}

void TerminalRack::startWatching(std::function<void()> onChange)
{
    for (Slot& slot : m_slots)
        slot.terminal->startWatching(onChange);
}

} // namespace hid

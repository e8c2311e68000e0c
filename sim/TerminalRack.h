// SPDX-License-Identifier: GPL-3.0-or-later
// Several simulated terminals behind one backend, as terminals on one PC's hub: the
// devices of each in turn, each terminal at a port path and with a serial number
// string of its own, so that choosing a terminal and keeping to it can be tested and
// shown without the hardware. Keys are the terminal's own, prefixed with its place
// in the rack ("2|sim:kv3:1"), so that two terminals never share one.
#pragma once

#include "SimulatedTerminal.h"

#include <memory>
#include <string>
#include <vector>

namespace hid {

class TerminalRack : public Backend
{
public:
    // Adds a terminal, plugged in, at portPath with serialNumber; returns it (owned
    // by the rack) for the test to set its answers.
    SimulatedTerminal& add(std::string portPath, std::u16string serialNumber);

    std::vector<DeviceIdentity> enumerate() override;
    std::unique_ptr<DeviceChannel> open(const DeviceIdentity& device) override;
    void startWatching(std::function<void()> onChange) override;

private:
    struct Slot
    {
        std::unique_ptr<SimulatedTerminal> terminal;
        std::string portPath;
        std::u16string serialNumber;
    };
    std::vector<Slot> m_slots;
};

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidController.h"

#include <QTimer>
#include <algorithm>

namespace hid {

HidController::HidController(std::unique_ptr<Backend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
    // The list is filled once the event loop turns, as the window is being shown,
    // and kept current from the backend's notices from then on.
    QTimer::singleShot(0, this, [this] {
        refresh();
        if (!m_watching) {
            m_watching = true;
            m_backend->startWatching([this] { refresh(); });
        }
    });
}

HidController::~HidController()
{
    for (HidDevice* device : m_devices)
        delete device; // stops its reading first
    m_devices.clear();
}

int HidController::NumCheckedInDevices() const
{
    return static_cast<int>(
        std::count_if(m_devices.begin(), m_devices.end(), [](HidDevice* d) { return !d->IsCheckedOut(); }));
}

HidDevice* HidController::deviceAt(int idx) const
{
    if (idx < 0 || idx >= deviceCount())
        return nullptr;
    return m_devices[static_cast<size_t>(idx)];
}

bool HidController::CheckOutByIndex(HidDevice*& device, int idx)
{
    device = nullptr;
    HidDevice* candidate = deviceAt(idx);
    if (!candidate || candidate->IsCheckedOut())
        return false;
    candidate->checkOut();
    device = candidate;
    return true;
}

void HidController::CheckIn(HidDevice*& device)
{
    if (!device)
        return;
    HidDevice* returned = device;
    device = nullptr;
    returned->checkIn();
    if (!returned->IsPluggedIn()) {
        m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), returned), m_devices.end());
        returned->deleteLater();
    }
}

void HidController::refresh()
{
    std::vector<DeviceIdentity> present = m_backend->enumerate();
    auto samePlug = [](const DeviceIdentity& a, const DeviceIdentity& b) {
        return a.key == b.key && a.vendorId == b.vendorId && a.productId == b.productId &&
               a.reportDescriptor == b.reportDescriptor;
    };
    bool changed = false;
    std::vector<bool> known(present.size(), false);
    for (auto it = m_devices.begin(); it != m_devices.end();) {
        HidDevice* device = *it;
        const auto match =
            device->IsPluggedIn()
                ? std::find_if(present.begin(), present.end(),
                               [&](const DeviceIdentity& p) { return samePlug(p, device->identity()); })
                : present.end();
        if (match != present.end()) {
            known[static_cast<size_t>(match - present.begin())] = true;
            ++it;
            continue;
        }
        if (!device->IsPluggedIn()) {
            ++it;
            continue;
        }
        changed = true;
        if (device->IsCheckedOut()) {
            // Stays in the list, unplugged, until its borrower checks it in.
            device->markUnplugged();
            ++it;
        } else {
            it = m_devices.erase(it);
            delete device;
        }
    }
    for (size_t i = 0; i < present.size(); ++i) {
        if (known[i])
            continue;
        m_devices.push_back(new HidDevice(*m_backend, std::move(present[i]), this));
        changed = true;
    }
    if (changed)
        emit devicesChanged();
}

} // namespace hid

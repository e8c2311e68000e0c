// SPDX-License-Identifier: GPL-3.0-or-later
// The HID controller: keeps the list of HID interfaces present, lends them out
// (check-out) and takes them back (check-in). Lives on the main thread.
#pragma once

#include "Backend.h"
#include "HidDevice.h"

#include <QObject>
#include <memory>
#include <vector>

namespace hid {

class HidController : public QObject
{
    Q_OBJECT
public:
    // The controller fills its list at the first turn of the event loop after
    // construction, then at every arrival or removal notice of the backend.
    explicit HidController(std::unique_ptr<Backend> backend, QObject* parent = nullptr);
    ~HidController() override;

    // Number of list entries that are not checked out.
    int NumCheckedInDevices() const;
    // Sets device to nullptr, then lends the device at idx when 0 <= idx < list
    // length and it is not checked out (its reading starts when it has a handler).
    bool CheckOutByIndex(HidDevice*& device, int idx);
    // Stops and waits for the device's reading (still running, on this thread, a
    // handler call that the reading already holds), closes it, marks it checked in
    // (an unplugged device is discarded instead) and sets device to nullptr.
    void CheckIn(HidDevice*& device);

    int deviceCount() const { return static_cast<int>(m_devices.size()); }
    HidDevice* deviceAt(int idx) const;

    // Re-reads the backend's device list now (also done on every notice).
    void refresh();

    Backend& backend() { return *m_backend; }

signals:
    void devicesChanged();

private:
    std::unique_ptr<Backend> m_backend;
    std::vector<HidDevice*> m_devices; // children of this controller
    bool m_watching = false;
};

} // namespace hid

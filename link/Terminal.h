// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal as the tests see it: the HID controller that keeps the list of HID
// interfaces, and the lookup that lends out the terminal endpoint for one test at a
// time (a TerminalSession). Nothing above this layer sees a HID type.
#pragma once

#include "TerminalSession.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace hid {
class Backend;
class HidController;
} // namespace hid

namespace kv3 {

// Receives the report log's entry for every reply any session hands over.
using TraceSink = std::function<void(const QString& entry)>;

class Terminal : public QObject
{
    Q_OBJECT
public:
    // The controller lists the backend's devices from the first turn of the event loop on.
    explicit Terminal(std::unique_ptr<hid::Backend> backend, QObject* parent = nullptr);
    ~Terminal() override;

    // Looks the endpoint up and checks it out until the session ends.
    // Throws Kv3Error("没有发现设备") (or the lookup's own reason) when it is not there.
    std::unique_ptr<TerminalSession> open();

    // Every reply is traced here before a session's handler sees it.
    void setTraceSink(TraceSink sink) { m_trace = std::move(sink); }

    // For diagnostics and tests.
    hid::HidController& controller() { return *m_controller; }

private:
    hid::HidController* m_controller; // child of this object
    TraceSink m_trace;
};

// The kernel's HID devices.
std::unique_ptr<hid::Backend> systemBackend();
// The terminal on them.
std::unique_ptr<Terminal> systemTerminal();

} // namespace kv3

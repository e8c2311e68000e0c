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

// Which terminal a session used: its node, USB port path and USB serial number string
// (both empty where the device has none).
struct TerminalPlace
{
    QString node;
    QString portPath;
    QString serialNumber;

    // "1-2.3 SN A1" or the node where nothing else tells.
    QString text() const;
    bool operator==(const TerminalPlace&) const = default;
};

// The settings key of the chosen terminal (a port path, serial number or node) that
// the window and the runner share; empty or absent: the first terminal found.
inline const QString kTerminalChoiceKey = QStringLiteral("station/terminal");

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

    // Only the terminal with this port path, serial number or node is looked up; empty:
    // the first one in the device list.
    void setChoice(const QString& choice) { m_choice = choice; }
    const QString& choice() const { return m_choice; }
    // The terminal the last session opened on, and how many terminals were attached
    // then (chosen or not); empty and 0 before the first session.
    const TerminalPlace& lastUsed() const { return m_lastUsed; }
    int attachedAtLastUse() const { return m_attached; }
    // Sessions opened so far: a step that changed it used lastUsed().
    int sessionsOpened() const { return m_sessions; }

    // Every reply is traced here before a session's handler sees it; set it before the
    // first session. Without one no trace entry is made.
    void setTraceSink(TraceSink sink) { m_trace = std::move(sink); }

    // For diagnostics and tests.
    hid::HidController& controller() { return *m_controller; }

signals:
    // A session has opened on place, with attached terminals present.
    void terminalInUse(const kv3::TerminalPlace& place, int attached);

private:
    hid::HidController* m_controller; // child of this object
    TraceSink m_trace;
    QString m_choice;
    TerminalPlace m_lastUsed;
    int m_attached = 0;
    int m_sessions = 0;
};

// The kernel's HID devices.
std::unique_ptr<hid::Backend> systemBackend();
// The terminal on them.
std::unique_ptr<Terminal> systemTerminal();

} // namespace kv3

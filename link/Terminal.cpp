// SPDX-License-Identifier: GPL-3.0-or-later
#include "Terminal.h"

#include "TerminalLink.h"
#include "hid/HidController.h"
#include "hid/PlatformBackend.h"

namespace kv3 {

Terminal::Terminal(std::unique_ptr<hid::Backend> backend, QObject* parent)
    : QObject(parent), m_controller(new hid::HidController(std::move(backend), this))
{
    m_controller->setObjectName(QStringLiteral("HidCtl"));
}

Terminal::~Terminal() = default;

QString TerminalPlace::text() const
{
    QString place = portPath.isEmpty() ? node : portPath;
    if (!serialNumber.isEmpty())
        place += QStringLiteral(" SN ") + serialNumber;
    return place;
}

namespace {

int attachedTerminals(const hid::HidController& controller)
{
    int count = 0;
    const QString wanted = wantedKey(kTerminalProductName);
    for (int idx = 0; idx < controller.deviceCount(); ++idx) {
        const hid::HidDevice* device = controller.deviceAt(idx);
        count += device->IsPluggedIn() && device->Attributes().VendorID == kTerminalVendorId &&
                 device->Attributes().ProductID == kTerminalProductId &&
                 deviceKey(device->ProductName()) == wanted;
    }
    return count;
}

} // namespace

std::unique_ptr<TerminalSession> Terminal::open()
{
    hid::HidDevice* device =
        HID_SetUpDevice(*m_controller, kTerminalVendorId, kTerminalProductId, kTerminalProductName, m_choice);
    const hid::DeviceIdentity& identity = device->identity();
    m_lastUsed = {QString::fromStdString(identity.key), QString::fromStdString(identity.portPath),
                  QString::fromStdU16String(identity.serialNumber)};
    m_attached = attachedTerminals(*m_controller);
    // No sink, no trace: a reply's entry (its date-time text above all) is not made
    // for nobody, as in the runner.
    std::function<void(const QString&)> trace;
    if (m_trace)
        trace = [this](const QString& entry) { m_trace(entry); };
    auto session = std::make_unique<TerminalSession>(*m_controller, device, std::move(trace));
    ++m_sessions;
    emit terminalInUse(m_lastUsed, m_attached);
    return session;
}

std::unique_ptr<hid::Backend> systemBackend()
{
    return hid::makePlatformBackend();
}

std::unique_ptr<Terminal> systemTerminal()
{
    return std::make_unique<Terminal>(systemBackend());
}

} // namespace kv3

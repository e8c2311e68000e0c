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

std::unique_ptr<TerminalSession> Terminal::open()
{
    hid::HidDevice* device =
        HID_SetUpDevice(*m_controller, kTerminalVendorId, kTerminalProductId, kTerminalProductName);
    return std::make_unique<TerminalSession>(*m_controller, device, [this](const QString& entry) {
        if (m_trace)
            m_trace(entry);
    });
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

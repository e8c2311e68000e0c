#include "TerminalEndpoint.h"

#include "link/TerminalLink.h"

TerminalEndpoint::TerminalEndpoint(hid::HidController& controller)
    : m_controller(controller),
      m_device(kv3::HID_SetUpDevice(controller, kv3::kTerminalVendorId, kv3::kTerminalProductId,
                                    kv3::kTerminalProductName))
{
}

TerminalEndpoint::~TerminalEndpoint()
{
    m_controller.CheckIn(m_device);
}

uint8_t TerminalEndpoint::reportIdForCount(int32_t count)
{
    return kv3::GetReportID(*m_device, count);
}

void TerminalEndpoint::write(const kv3::ByteBuffer& report)
{
    uint32_t written = 0;
    m_device->WriteFile(report.data(), static_cast<uint32_t>(report.size()), written);
}

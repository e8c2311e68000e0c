// SPDX-License-Identifier: GPL-3.0-or-later
#include "HidDevice.h"

#include "ReadThread.h"

#include <algorithm>
#include <cerrno>

namespace hid {

namespace {

constexpr int kMaxProductNameUnits = 254;

QString productNameOf(const DeviceIdentity& identity)
{
    if (!identity.productNameReadable)
        return {};
    std::u16string name = identity.productName;
    if (const auto nul = name.find(u'\0'); nul != std::u16string::npos)
        name.resize(nul);
    if (name.size() > kMaxProductNameUnits)
        name.resize(kMaxProductNameUnits);
    return QString::fromStdU16String(name);
}

} // namespace

HidDevice::HidDevice(Backend& backend, DeviceIdentity identity, QObject* parent)
    : QObject(parent), m_backend(backend), m_identity(std::move(identity))
{
    m_attributes.VendorID = m_identity.vendorId;
    m_attributes.ProductID = m_identity.productId;
    m_productName = productNameOf(m_identity);
    try {
        m_layout = m_identity.systemLayout ? *m_identity.systemLayout
                                           : parseReportDescriptor(m_identity.reportDescriptor);
        m_caps = m_layout.caps;
    } catch (const DescriptorError&) {
        // Listed all the same, with zero caps and no value items.
        m_layout = {};
        m_caps = {};
    }
}

HidDevice::~HidDevice()
{
    stopReading();
}

uint32_t HidDevice::GetValueCaps(ValueCaps* valueCaps, uint16_t& count) const
{
    const uint16_t capacity = count;
    count = 0;
    if (!m_checkedOut || !m_pluggedIn)
        return kStatusInvalidPreparsed;
    if (m_reportType > Feature)
        return kStatusInvalidReportType;
    const std::vector<ValueCaps>& records = m_layout.valueCaps(m_reportType);
    if (records.empty())
        return kStatusUsageNotFound;
    const size_t filled = std::min<size_t>(records.size(), capacity);
    if (valueCaps)
        std::copy_n(records.begin(), filled, valueCaps);
    count = static_cast<uint16_t>(filled);
    return filled < records.size() ? kStatusBufferTooSmall : kStatusSuccess;
}

bool HidDevice::WriteFile(const void* report, uint32_t toWrite, uint32_t& bytesWritten)
{
    bytesWritten = 0;
    if (!m_pluggedIn || !m_channel || !report)
        return false;
    if (!m_channel->write(static_cast<const uint8_t*>(report), toWrite))
        return false;
    bytesWritten = toWrite;
    return true;
}

void HidDevice::setOnData(DataHandler handler)
{
    if (!handler)
        stopReading();
    m_onData = handler ? std::make_shared<const DataHandler>(std::move(handler)) : nullptr;
    startReadingIfReady();
}

bool HidDevice::isReading() const
{
    return m_reader && m_reader->running();
}

bool HidDevice::waitForHeldReport(std::chrono::milliseconds timeout)
{
    return m_reader && m_reader->waitForHeldReport(timeout);
}

void HidDevice::checkOut()
{
    m_checkedOut = true;
    errno = 0;
    m_channel = m_backend.open(m_identity);
    // A backend that gives no reason is taken to have lost the device.
    m_openError = m_channel ? 0 : (errno != 0 ? errno : ENODEV);
    startReadingIfReady();
}

void HidDevice::checkIn()
{
    stopReading();
    m_channel.reset();
    m_openError = 0;
    m_checkedOut = false;
}

void HidDevice::markUnplugged()
{
    m_pluggedIn = false;
}

bool HidDevice::startReadingIfReady()
{
    // A reader that ended (device gone, handler failed) is not restarted before
    // the next check-out.
    if (m_reader || !m_onData || !m_checkedOut || !m_pluggedIn || !m_channel)
        return false;
    if (m_caps.InputReportByteLength == 0)
        return false; // nothing to read
    m_reader = std::make_unique<ReadThread>(
        *m_channel, m_caps.InputReportByteLength, this,
        [this](uint8_t reportId, const uint8_t* data, uint16_t size,
               std::chrono::steady_clock::time_point readAt) { handleReport(reportId, data, size, readAt); });
    return true;
}

void HidDevice::stopReading()
{
    if (!m_reader)
        return;
    m_reader->stop();
    m_reader.reset();
}

void HidDevice::handleReport(uint8_t reportId, const uint8_t* data, uint16_t size,
                             std::chrono::steady_clock::time_point readAt)
{
    m_reportReadAt = readAt;
    // Looked up per report, so a replacement handler takes the next report.
    if (const std::shared_ptr<const DataHandler> handler = m_onData)
        (*handler)(*this, reportId, data, size);
}

} // namespace hid

// SPDX-License-Identifier: GPL-3.0-or-later
// One HID interface in the controller's list. Owned by HidController; callers only
// borrow it between CheckOutByIndex and CheckIn.
#pragma once

#include "Backend.h"
#include "DescriptorParser.h"
#include "HidTypes.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace hid {

class HidDevice;
class ReadThread;

// Data event: the device that read the report, its report ID (byte 0 of the input
// report), the bytes after the ID and how many were read after the ID. data points
// into a buffer of InputReportByteLength - 1 bytes that was zero-filled before the
// read; it stays valid only during the call. Runs on the main thread.
using DataHandler =
    std::function<void(HidDevice& device, uint8_t reportId, const uint8_t* data, uint16_t size)>;

class HidDevice : public QObject
{
    Q_OBJECT
public:
    ~HidDevice() override;

    bool IsPluggedIn() const { return m_pluggedIn; }
    bool IsCheckedOut() const { return m_checkedOut; }

    const hid::Attributes& Attributes() const { return m_attributes; }
    // The product string, UTF-16, at most 254 code units; empty when unreadable.
    const QString& ProductName() const { return m_productName; }
    // Zero in every field when the descriptor could not be read or parsed.
    const hid::Caps& Caps() const { return m_caps; }

    uint16_t ReportTypeParam() const { return m_reportType; }
    void setReportTypeParam(uint16_t reportType) { m_reportType = reportType; }

    // Fills at most count records of the report type ReportTypeParam (all usage
    // pages, link collections and usages); count receives the number filled.
    // kStatusSuccess, or a failure status with nothing filled when the device is
    // not checked out or not plugged in, or has no value item of that type.
    uint32_t GetValueCaps(ValueCaps* valueCaps, uint16_t& count) const;

    // Writes one output report and returns when the write is done. False when the
    // device cannot be opened or the write fails; bytesWritten is 0 then.
    bool WriteFile(const void* report, uint32_t toWrite, uint32_t& bytesWritten);

    // Assigning a handler starts reading when the device is plugged in, checked out,
    // open for reading and writing and not reading yet. Assigning none stops the
    // reading first. The handler is looked up for every report, so a replacement
    // takes the next report. It stays with the device across CheckIn.
    void setOnData(DataHandler handler);
    bool hasOnData() const { return static_cast<bool>(m_onData); }
    // During a data handler's call: when the reading thread read that report off the
    // device. A report read before a request was written cannot be its answer, however
    // late the main thread gets to it.
    std::chrono::steady_clock::time_point reportReadAt() const { return m_reportReadAt; }
    bool isReading() const;
    // Blocks until the reading holds a report for the main thread (true), or has
    // ended, or the time is up. For diagnostics and tests.
    bool waitForHeldReport(std::chrono::milliseconds timeout);

    // Why the last check-out could not open the device (an errno value); 0 while it
    // is open and while it is checked in.
    int openError() const { return m_openError; }

    const DeviceIdentity& identity() const { return m_identity; }
    const ReportLayout& layout() const { return m_layout; }

private:
    friend class HidController;
    HidDevice(Backend& backend, DeviceIdentity identity, QObject* parent);

    void checkOut();
    void checkIn();
    void markUnplugged();
    bool startReadingIfReady();
    void stopReading();
    void handleReport(uint8_t reportId, const uint8_t* data, uint16_t size,
                      std::chrono::steady_clock::time_point readAt);

    Backend& m_backend;
    DeviceIdentity m_identity;
    hid::Attributes m_attributes;
    QString m_productName;
    ReportLayout m_layout;
    hid::Caps m_caps;
    uint16_t m_reportType = Input;
    bool m_pluggedIn = true;
    bool m_checkedOut = false;
    int m_openError = 0;
    // Shared with the call under way, so that a handler replaced during its own call
    // lives to its end, and a report's call copies no handler.
    std::shared_ptr<const DataHandler> m_onData;
    std::chrono::steady_clock::time_point m_reportReadAt;
    std::unique_ptr<DeviceChannel> m_channel;
    std::unique_ptr<ReadThread> m_reader;
};

} // namespace hid

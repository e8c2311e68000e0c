// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows backends against what Wine offers: its own HID devices through SetupAPI
// and hid.dll, a spooler without printers, and the shell's "print" verb through its seam.
#include "base/Kv3Error.h"
#include "hid/WindowsBackend.h"
#include "printing/PrintRawData.h"
#include "printing/TextFilePrinter.h"
#include "printing/WindowsShellPrint.h"
#include "printing/WindowsSpooler.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

// Lean: the full set brings the spooler's macros, which rename the spooler's methods.
#define WIN32_LEAN_AND_MEAN
// clang-format off
#include <windows.h>
#include <dbt.h>
// clang-format on

// Wine always has a HID mouse and keyboard of its own, so the list is never empty,
// and the system's parser gives every device a layout.
TEST(WindowsBackend, ListsTheSystemsHidDevicesWithTheirLayout)
{
    hid::WindowsBackend backend;
    const std::vector<hid::DeviceIdentity> devices = backend.enumerate();
    ASSERT_FALSE(devices.empty());
    for (const hid::DeviceIdentity& d : devices) {
        SCOPED_TRACE(d.key);
        EXPECT_FALSE(d.key.empty());
        EXPECT_NE(d.vendorId, 0);
        ASSERT_TRUE(d.systemLayout.has_value());
        EXPECT_NE(d.systemLayout->caps.UsagePage, 0);
        EXPECT_EQ(d.systemLayout->collections.size(), 1u);
    }
    EXPECT_TRUE(
        std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d.productNameReadable; }));
}

TEST(WindowsBackend, AGoneDeviceDoesNotOpen)
{
    hid::WindowsBackend backend;
    hid::DeviceIdentity gone;
    gone.key = R"(\\?\HID#VID_0000&PID_0000#0#{4d1e55b2-f16f-11cf-88cb-001111000030})";
    errno = 0;
    EXPECT_EQ(backend.open(gone), nullptr);
    EXPECT_EQ(errno, ENODEV);
}

// A device checked out by one station is refused to another (here another thread,
// which a mutex tells apart as it tells processes apart), and free again once it is
// checked back in. Wine's own devices stand in for the terminal.
TEST(WindowsBackend, ADeviceCheckedOutElsewhereIsBusy)
{
    hid::WindowsBackend backend;
    for (const hid::DeviceIdentity& device : backend.enumerate()) {
        std::unique_ptr<hid::DeviceChannel> held = backend.open(device);
        if (!held)
            continue;
        const auto openElsewhere = [&] {
            int error = 0;
            bool opened = false;
            std::thread([&] {
                hid::WindowsBackend other;
                errno = 0;
                opened = other.open(device) != nullptr;
                error = errno;
            }).join();
            return std::pair(opened, error);
        };
        EXPECT_EQ(openElsewhere(), std::pair(false, EBUSY)) << device.key;
        held.reset();
        EXPECT_EQ(openElsewhere().first, true) << device.key;
        return;
    }
    GTEST_SKIP() << "no HID device here opens for reading and writing";
}

// No device can be plugged in here: the notices are sent to the watcher's window as
// the system sends them. An arrival and a removal each ask for one new list, after
// the window procedure has returned; other device notices ask for none.
TEST(WindowsBackend, ArrivalAndRemovalNoticesEachAskForTheListOnce)
{
    hid::WindowsBackend backend;
    int changes = 0;
    backend.startWatching([&] { ++changes; });
    const HWND watcher = FindWindowExW(HWND_MESSAGE, nullptr, L"kv3-hid-watcher", nullptr);
    ASSERT_NE(watcher, nullptr);

    DEV_BROADCAST_DEVICEINTERFACE_W notice{};
    notice.dbcc_size = sizeof notice;
    notice.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    const auto lParam = reinterpret_cast<LPARAM>(&notice);
    SendMessageW(watcher, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, lParam);
    SendMessageW(watcher, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    SendMessageW(watcher, WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, lParam);
    SendMessageW(watcher, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, lParam);
    EXPECT_EQ(changes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 2);
}

// A prefix without a print server has no printers: neither the name nor a comment
// matches, and the raw channel reports the printer missing.
TEST(WindowsSpooler, AMissingPrinterIsReportedAsTheOperatorSeesIt)
{
    kv3::WindowsSpooler spooler;
    const uint8_t drawer[] = {0x1B, 0x70, 0x00, 0x19, 0xFA};
    EXPECT_FALSE(spooler.printRawDocument(kv3::kRawPrinterName, kv3::kRawDocumentName,
                                          QByteArrayView(drawer, sizeof drawer)));
    try {
        kv3::PrintRawData(spooler, kv3::kRawPrinterName, kv3::kRawDocumentName, drawer, sizeof drawer);
        FAIL() << "no error";
    } catch (const kv3::Kv3Error& error) {
        EXPECT_EQ(error.message(), kv3::kRawPrinterMissing);
    }
}

TEST(WindowsTextFilePrinter, AsksTheShellToPrintTheFileByItsNativePath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("auto.txt"));
    std::vector<std::pair<QString, QString>> calls;
    kv3::setShellExecuteFunction([&](const QString& verb, const QString& file) {
        calls.emplace_back(verb, file);
        return intptr_t{42};
    });
    kv3::printTextFile(path);
    kv3::setShellExecuteFunction({});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, QStringLiteral("print"));
    EXPECT_EQ(calls[0].second, QDir::toNativeSeparators(path));
    EXPECT_TRUE(calls[0].second.contains(QLatin1Char('\\')));
}

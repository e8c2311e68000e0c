// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsBackend.h"

#include "PlatformBackend.h"
#include "WindowsHidChannel.h"

#include <QMetaObject>
#include <QObject>
#include <cerrno>
#include <string>

// windows.h comes first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <cfgmgr32.h>
#include <dbt.h>
#include <setupapi.h>
// clang-format on
// hidsdi.h brings hidusage.h and hidpi.h in the order they need; it has no C++ guard.
extern "C" {
#include <hidsdi.h>
}

namespace hid {

namespace {

// Closes a handle at the end of a scope.
struct HandleGuard
{
    HANDLE handle;
    ~HandleGuard()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};

ValueCaps toValueCaps(const HIDP_VALUE_CAPS& v)
{
    ValueCaps c;
    c.UsagePage = v.UsagePage;
    c.ReportID = v.ReportID;
    c.IsAlias = v.IsAlias;
    c.BitField = v.BitField;
    c.LinkCollection = v.LinkCollection;
    c.LinkUsage = v.LinkUsage;
    c.LinkUsagePage = v.LinkUsagePage;
    c.IsRange = v.IsRange;
    c.IsStringRange = v.IsStringRange;
    c.IsDesignatorRange = v.IsDesignatorRange;
    c.IsAbsolute = v.IsAbsolute;
    c.HasNull = v.HasNull;
    c.BitSize = v.BitSize;
    c.ReportCount = v.ReportCount;
    c.LogicalMin = v.LogicalMin;
    c.LogicalMax = v.LogicalMax;
    c.PhysicalMin = v.PhysicalMin;
    c.PhysicalMax = v.PhysicalMax;
    c.Units = v.Units;
    c.UnitsExp = v.UnitsExp;
    c.UsageMin = v.IsRange ? v.Range.UsageMin : v.NotRange.Usage;
    c.UsageMax = v.IsRange ? v.Range.UsageMax : v.NotRange.Usage;
    return c;
}

std::vector<ValueCaps> valueCapsOf(HIDP_REPORT_TYPE type, USHORT count, PHIDP_PREPARSED_DATA data)
{
    std::vector<HIDP_VALUE_CAPS> raw(count);
    USHORT length = count;
    std::vector<ValueCaps> list;
    if (count == 0 || HidP_GetValueCaps(type, raw.data(), &length, data) != HIDP_STATUS_SUCCESS)
        return list;
    for (USHORT i = 0; i < length; ++i)
        list.push_back(toValueCaps(raw[i]));
    return list;
}

// One Windows HID device is one top-level collection, so its layout has one collection.
std::optional<ReportLayout> layoutOf(HANDLE device)
{
    PHIDP_PREPARSED_DATA data = nullptr;
    if (!HidD_GetPreparsedData(device, &data))
        return std::nullopt;
    HIDP_CAPS caps{};
    std::optional<ReportLayout> layout;
    if (HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS) {
        ReportLayout l;
        l.caps.Usage = caps.Usage;
        l.caps.UsagePage = caps.UsagePage;
        l.caps.InputReportByteLength = caps.InputReportByteLength;
        l.caps.OutputReportByteLength = caps.OutputReportByteLength;
        l.caps.FeatureReportByteLength = caps.FeatureReportByteLength;
        l.caps.NumberLinkCollectionNodes = caps.NumberLinkCollectionNodes;
        l.caps.NumberInputValueCaps = caps.NumberInputValueCaps;
        l.caps.NumberOutputValueCaps = caps.NumberOutputValueCaps;
        l.caps.NumberFeatureValueCaps = caps.NumberFeatureValueCaps;
        l.input = valueCapsOf(HidP_Input, caps.NumberInputValueCaps, data);
        l.output = valueCapsOf(HidP_Output, caps.NumberOutputValueCaps, data);
        l.feature = valueCapsOf(HidP_Feature, caps.NumberFeatureValueCaps, data);
        l.collections.push_back({l.caps.UsagePage, l.caps.Usage, l.caps, l.input, l.output, l.feature});
        layout = std::move(l);
    }
    HidD_FreePreparsedData(data);
    return layout;
}

std::wstring widen(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string narrow(const wchar_t* wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// One HID interface as SetupAPI lists it: its device path and the device node behind it.
struct HidInterface
{
    std::wstring path;
    DEVINST node = 0;
};

std::wstring instanceIdOf(DEVINST node)
{
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (CM_Get_Device_IDW(node, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
        return {};
    return id;
}

// The location path of the USB device above a HID device node
// ("PCIROOT(0)#PCI(1400)#USBROOT(0)#USB(2)#USB(3)"), the same for a fixture's cable
// whichever device is plugged into it: the first USB node up the tree that is not an
// interface of a composite device ("&MI_"). Empty when there is none or it has no
// location path.
std::string usbLocationPath(DEVINST hidNode)
{
    DEVINST node = hidNode;
    while (CM_Get_Parent(&node, node, 0) == CR_SUCCESS) {
        const std::wstring id = instanceIdOf(node);
        if (id.rfind(L"USB\\", 0) != 0 || id.find(L"&MI_") != std::wstring::npos)
            continue;
        wchar_t paths[1024] = {};
        ULONG size = sizeof paths - sizeof(wchar_t);
        if (CM_Get_DevNode_Registry_PropertyW(node, CM_DRP_LOCATION_PATHS, nullptr, paths, &size, 0) !=
            CR_SUCCESS)
            return {};
        return narrow(paths); // the first of the list
    }
    return {};
}

std::vector<HidInterface> hidInterfaces()
{
    GUID hidGuid;
    HidD_GetHidGuid(&hidGuid);
    std::vector<HidInterface> paths;
    HDEVINFO set = SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return paths;
    SP_DEVICE_INTERFACE_DATA iface{};
    iface.cbSize = sizeof iface;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, i, &iface); ++i) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &iface, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<uint8_t> buffer(size);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA node{};
        node.cbSize = sizeof node;
        if (SetupDiGetDeviceInterfaceDetailW(set, &iface, detail, size, nullptr, &node))
            paths.push_back({detail->DevicePath, node.DevInst});
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

// Windows lets any number of programs open a HID device, and each would take every
// report it reads: a named mutex per device path marks the device checked out. The
// system hands it on when its holder ends however it ends (WAIT_ABANDONED), so no
// stale mark is left behind. Returns the mutex, held by this thread; nullptr with busy
// set when another process (or thread) holds it. A mutex that cannot be made does not
// stop the check-out.
HANDLE takeCheckOutMark(const std::wstring& path, bool& busy)
{
    // A kernel object's name holds no backslash but the namespace's.
    std::wstring name = path;
    for (wchar_t& c : name)
        if (c == L'\\')
            c = L'#';
    name = L"Global\\kv3-hid-" + name;
    busy = false;
    const HANDLE mark = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mark)
        return nullptr;
    const DWORD waited = WaitForSingleObject(mark, 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        return mark;
    CloseHandle(mark);
    busy = waited == WAIT_TIMEOUT;
    return nullptr;
}

} // namespace

// A message-only window on the watching thread; Qt's event loop on that thread
// dispatches its messages.
class WindowsBackend::Watcher
{
public:
    explicit Watcher(std::function<void()> onChange) : m_onChange(std::move(onChange))
    {
        static const wchar_t* const kClass = L"kv3-hid-watcher";
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Watcher::windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc); // fails harmlessly when already registered
        m_window =
            CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (!m_window)
            return;
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        HidD_GetHidGuid(&filter.dbcc_classguid);
        m_notification = RegisterDeviceNotificationW(m_window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    ~Watcher()
    {
        if (m_notification)
            UnregisterDeviceNotification(m_notification);
        if (m_window)
            DestroyWindow(m_window);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_DEVICECHANGE &&
            (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
            auto* self = reinterpret_cast<Watcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            // Queued, so that the list is read after the system has finished the change
            // and never from inside the window procedure.
            if (self)
                QMetaObject::invokeMethod(&self->m_context, self->m_onChange, Qt::QueuedConnection);
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    std::function<void()> m_onChange;
    QObject m_context;
    HWND m_window = nullptr;
    HDEVNOTIFY m_notification = nullptr;
};

WindowsBackend::WindowsBackend() = default;
WindowsBackend::~WindowsBackend() = default;

std::vector<DeviceIdentity> WindowsBackend::enumerate()
{
    std::vector<DeviceIdentity> list;
    for (const auto& [path, node] : hidInterfaces()) {
        // No access rights: enough for the queries, and allowed for devices that
        // another program (or the system, for keyboards and mice) holds.
        HandleGuard device{CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr)};
        if (device.handle == INVALID_HANDLE_VALUE)
            continue;
        DeviceIdentity id;
        id.key = narrow(path.c_str());
        HIDD_ATTRIBUTES attributes{};
        attributes.Size = sizeof attributes;
        if (HidD_GetAttributes(device.handle, &attributes)) {
            id.vendorId = attributes.VendorID;
            id.productId = attributes.ProductID;
        }
        // 127 wide characters plus the NUL: the longest USB string descriptor.
        wchar_t name[128] = {};
        if (HidD_GetProductString(device.handle, name, sizeof name - sizeof(wchar_t))) {
            id.productNameReadable = true;
            for (const wchar_t* c = name; *c; ++c)
                id.productName.push_back(static_cast<char16_t>(*c));
        }
        // The USB device's serial number string, which the HID class asks the device for.
        wchar_t serial[128] = {};
        if (HidD_GetSerialNumberString(device.handle, serial, sizeof serial - sizeof(wchar_t))) {
            for (const wchar_t* c = serial; *c; ++c)
                id.serialNumber.push_back(static_cast<char16_t>(*c));
        }
        id.portPath = usbLocationPath(node);
        id.systemLayout = layoutOf(device.handle);
        list.push_back(std::move(id));
    }
    return list;
}

std::unique_ptr<DeviceChannel> WindowsBackend::open(const DeviceIdentity& device)
{
    const HANDLE handle = CreateFileW(widen(device.key).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) ? EACCES : ENODEV;
        return nullptr;
    }
    bool busy = false;
    const HANDLE mark = takeCheckOutMark(widen(device.key), busy);
    if (busy) {
        CloseHandle(handle);
        errno = EBUSY;
        return nullptr;
    }
    return std::make_unique<WindowsHidChannel>(handle, mark);
}

void WindowsBackend::startWatching(std::function<void()> onChange)
{
    m_watcher.reset();
    m_watcher = std::make_unique<Watcher>(std::move(onChange));
}

} // namespace hid

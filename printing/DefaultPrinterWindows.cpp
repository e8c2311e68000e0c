// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultPrinter.h"

#include <vector>

// windows.h comes first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <winspool.h>
// clang-format on

namespace kv3 {

std::optional<PrintDestination> defaultPrintDestination()
{
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0)
        return std::nullopt;
    std::vector<wchar_t> name(size);
    if (!GetDefaultPrinterW(name.data(), &size))
        return std::nullopt;
    PrintDestination destination{QString::fromWCharArray(name.data()), false};
    HANDLE printer = nullptr;
    if (OpenPrinterW(name.data(), &printer, nullptr)) {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
            constexpr DWORD kRefusing = PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR |
                                        PRINTER_STATUS_PENDING_DELETION | PRINTER_STATUS_OFFLINE;
            destination.acceptingJobs = !(info->Status & kRefusing);
        }
        ClosePrinter(printer);
    }
    return destination;
}

} // namespace kv3

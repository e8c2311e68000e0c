#include "WindowsSpooler.h"

#include "PlatformSpooler.h"

#include <vector>

// windows.h comes first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <winspool.h>
// clang-format on
// The spooler macros would rename the interface's members.
#undef OpenPrinter
#undef StartDocPrinter

namespace kv3 {

namespace {

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

// The name of the printer whose comment is text, empty when there is none.
std::wstring printerWithComment(const QString& text)
{
    DWORD needed = 0, count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &count))
        return {};
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pComment && QString::fromWCharArray(printers[i].pComment) == text)
            return printers[i].pPrinterName;
    }
    return {};
}

} // namespace

bool WindowsSpooler::OpenPrinter(const QString& printerName, Handle& handle)
{
    std::wstring name = wide(printerName);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) {
        name = printerWithComment(printerName);
        if (name.empty() || !OpenPrinterW(name.data(), &printer, nullptr))
            return false;
    }
    handle = printer;
    return true;
}

bool WindowsSpooler::StartDocPrinter(Handle handle, const QString& documentName)
{
    std::wstring document = wide(documentName);
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W info{document.data(), nullptr, dataType};
    return StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info)) != 0;
}

bool WindowsSpooler::StartPagePrinter(Handle handle)
{
    return ::StartPagePrinter(handle);
}

bool WindowsSpooler::WritePrinter(Handle handle, const uint8_t* data, uint32_t count, uint32_t& written)
{
    DWORD done = 0;
    const bool ok = ::WritePrinter(handle, const_cast<uint8_t*>(data), count, &done);
    written = done;
    return ok;
}

bool WindowsSpooler::EndPagePrinter(Handle handle)
{
    return ::EndPagePrinter(handle);
}

bool WindowsSpooler::EndDocPrinter(Handle handle)
{
    return ::EndDocPrinter(handle);
}

bool WindowsSpooler::ClosePrinter(Handle handle)
{
    return ::ClosePrinter(handle);
}

Spooler& platformSpooler()
{
    static WindowsSpooler spooler;
    return spooler;
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowsSpooler.h"

#include "RawDocumentSteps.h"

#include <vector>

// windows.h comes first: the other Windows headers need its types.
// clang-format off
#include <windows.h>
#include <winspool.h>
// clang-format on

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

// winspool's calls on one printer handle, which lives from open to close.
class WinspoolPrinter
{
public:
    bool open(const QString& printerName)
    {
        std::wstring name = wide(printerName);
        if (OpenPrinterW(name.data(), &m_handle, nullptr))
            return true;
        name = printerWithComment(printerName);
        return !name.empty() && OpenPrinterW(name.data(), &m_handle, nullptr);
    }

    bool startDocument(const QString& documentName)
    {
        std::wstring document = wide(documentName);
        wchar_t dataType[] = L"RAW";
        DOC_INFO_1W info{document.data(), nullptr, dataType};
        return StartDocPrinterW(m_handle, 1, reinterpret_cast<LPBYTE>(&info)) != 0;
    }

    bool startPage() { return StartPagePrinter(m_handle); }

    bool write(QByteArrayView data, uint32_t& written)
    {
        DWORD done = 0;
        const bool ok = WritePrinter(m_handle, const_cast<char*>(data.data()), DWORD(data.size()), &done);
        written = done;
        return ok;
    }

    bool endPage() { return EndPagePrinter(m_handle); }
    bool endDocument() { return EndDocPrinter(m_handle); }
    bool close() { return ClosePrinter(m_handle); }

private:
    HANDLE m_handle = nullptr;
};

} // namespace

bool WindowsSpooler::printRawDocument(const QString& printerName, const QString& documentName,
                                      QByteArrayView data)
{
    WinspoolPrinter printer;
    return sendRawDocument(printer, printerName, documentName, data);
}

} // namespace kv3

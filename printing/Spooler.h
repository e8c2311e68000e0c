// The print spooler as the raw printer channel uses it: seven calls, each giving
// true on success, on a handle that the first call returns.
#pragma once

#include <QString>
#include <cstdint>

namespace kv3 {

class Spooler
{
public:
    using Handle = void*;
    virtual ~Spooler() = default;

    virtual bool OpenPrinter(const QString& printerName, Handle& handle) = 0;
    // Level-1 document: name, no output file, the printer's default data type.
    virtual bool StartDocPrinter(Handle handle, const QString& documentName) = 0;
    virtual bool StartPagePrinter(Handle handle) = 0;
    virtual bool WritePrinter(Handle handle, const uint8_t* data, uint32_t count, uint32_t& written) = 0;
    virtual bool EndPagePrinter(Handle handle) = 0;
    // True only when the spooler has taken the whole document.
    virtual bool EndDocPrinter(Handle handle) = 0;
    virtual bool ClosePrinter(Handle handle) = 0;
};

} // namespace kv3

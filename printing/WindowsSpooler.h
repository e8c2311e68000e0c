// The spooler on Windows: the seven calls are winspool's own. OpenPrinter looks for
// the printer by name first, then for the printer whose comment is that name: a
// printer shared from a CUPS server (as Wine maps them) carries the queue's name,
// blanks as underscores, and the description people know it by in its comment.
#pragma once

#include "Spooler.h"

namespace kv3 {

class WindowsSpooler : public Spooler
{
public:
    bool OpenPrinter(const QString& printerName, Handle& handle) override;
    // Level-1 document with data type "RAW", so the bytes reach the device unaltered.
    bool StartDocPrinter(Handle handle, const QString& documentName) override;
    bool StartPagePrinter(Handle handle) override;
    bool WritePrinter(Handle handle, const uint8_t* data, uint32_t count, uint32_t& written) override;
    bool EndPagePrinter(Handle handle) override;
    bool EndDocPrinter(Handle handle) override;
    bool ClosePrinter(Handle handle) override;
};

} // namespace kv3

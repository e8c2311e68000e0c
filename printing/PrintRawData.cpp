#include "PrintRawData.h"

#include "PlatformSpooler.h"
#include "base/Kv3Error.h"

namespace kv3 {

namespace {

Spooler* g_replacement = nullptr;

// Every failure looks the same to the operator: the printer is not there.
[[noreturn]] void raiseMissing()
{
    throw Kv3Error(kRawPrinterMissing);
}

} // namespace

Spooler& systemSpooler()
{
    return g_replacement ? *g_replacement : platformSpooler();
}

void setSystemSpooler(Spooler* spooler)
{
    g_replacement = spooler;
}

void PrintRawData(Spooler& spooler, const QString& printerName, const QString& documentName,
                  const uint8_t* data, int32_t count)
{
    Spooler::Handle handle = nullptr;
    if (!spooler.OpenPrinter(printerName, handle))
        raiseMissing();

    if (!spooler.StartDocPrinter(handle, documentName)) {
        spooler.ClosePrinter(handle);
        raiseMissing();
    }

    const auto abandonDocument = [&] {
        spooler.EndDocPrinter(handle);
        spooler.ClosePrinter(handle);
        raiseMissing();
    };

    if (!spooler.StartPagePrinter(handle))
        abandonDocument();

    // However many bytes the spooler says it took, a successful write is a success. A
    // negative count would read far past the buffer, so it fails like a refused write.
    uint32_t written = 0;
    if (count < 0 || !spooler.WritePrinter(handle, data, static_cast<uint32_t>(count), written))
        abandonDocument();

    if (!spooler.EndPagePrinter(handle))
        abandonDocument();

    // Ending the document is where the spooler takes or refuses it: a refused document
    // is not a printed one.
    if (!spooler.EndDocPrinter(handle)) {
        spooler.ClosePrinter(handle);
        raiseMissing();
    }
    spooler.ClosePrinter(handle);
}

void PrintRawData(const QString& printerName, const QString& documentName, const uint8_t* data, int32_t count)
{
    PrintRawData(systemSpooler(), printerName, documentName, data, count);
}

} // namespace kv3

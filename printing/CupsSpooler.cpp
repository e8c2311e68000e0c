#include "CupsSpooler.h"

#include <QByteArray>
#include <chrono>
#include <cups/cups.h>

namespace kv3 {

namespace {

constexpr std::chrono::milliseconds kConnectTimeout{30000};
constexpr int kPrinterStopped = 5;

struct CupsPrinter
{
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    int jobId = 0;
    bool documentStarted = false;
    bool documentFailed = false;
    bool anyWritten = false;
};

CupsPrinter* printerOf(Spooler::Handle handle)
{
    return static_cast<CupsPrinter*>(handle);
}

bool isAcceptingJobs(const cups_dest_t& dest)
{
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
    if (state && QByteArray(state).toInt() == kPrinterStopped)
        return false;
    return !accepting || qstrcmp(accepting, "false") != 0;
}

// The queue's own name is tried first so that a description cannot shadow it.
cups_dest_t* findDestination(cups_dest_t* dests, int count, const QString& printerName)
{
    const QByteArray queueName = QString(printerName).replace(QLatin1Char(' '), QLatin1Char('_')).toUtf8();
    if (cups_dest_t* dest = cupsGetDest(queueName.constData(), nullptr, count, dests))
        return dest;
    const QByteArray description = printerName.toUtf8();
    for (int i = 0; i < count; ++i) {
        const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
        if (!dests[i].instance && info && description == info)
            return &dests[i];
    }
    return nullptr;
}

void cancelJob(CupsPrinter& printer)
{
    if (printer.jobId <= 0)
        return;
    // A failed document can leave the connection mid-request: drop what is left of it,
    // and when the cancel still fails, try once more on a fresh connection.
    if (printer.documentFailed)
        httpFlush(printer.http);
    if (cupsCancelJob2(printer.http, printer.dest->name, printer.jobId, 0) > IPP_STATUS_OK_CONFLICTING) {
        httpClose(printer.http);
        printer.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                    int(kConnectTimeout.count()), nullptr);
        if (printer.http)
            cupsCancelJob2(printer.http, printer.dest->name, printer.jobId, 0);
    }
    printer.jobId = 0;
}

} // namespace

bool CupsSpooler::OpenPrinter(const QString& printerName, Handle& handle)
{
    handle = nullptr;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                int(kConnectTimeout.count()), nullptr);
    if (!http)
        return false;

    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    cups_dest_t* found = findDestination(dests, count, printerName);
    cups_dest_t* own = nullptr;
    if (found && isAcceptingJobs(*found))
        cupsCopyDest(found, 0, &own);
    cupsFreeDests(count, dests);
    if (!own) {
        httpClose(http);
        return false;
    }
    handle = new CupsPrinter{http, own};
    return true;
}

bool CupsSpooler::StartDocPrinter(Handle handle, const QString& documentName)
{
    CupsPrinter& printer = *printerOf(handle);
    if (printer.jobId > 0)
        return false;
    printer.jobId =
        cupsCreateJob(printer.http, printer.dest->name, documentName.toUtf8().constData(), 0, nullptr);
    return printer.jobId > 0;
}

bool CupsSpooler::StartPagePrinter(Handle handle)
{
    CupsPrinter& printer = *printerOf(handle);
    if (printer.jobId <= 0 || printer.documentStarted)
        return false;
    const http_status_t status =
        cupsStartDocument(printer.http, printer.dest->name, printer.jobId, nullptr, CUPS_FORMAT_RAW, 1);
    printer.documentStarted = true;
    printer.documentFailed = status != HTTP_STATUS_CONTINUE;
    return !printer.documentFailed;
}

bool CupsSpooler::WritePrinter(Handle handle, const uint8_t* data, uint32_t count, uint32_t& written)
{
    CupsPrinter& printer = *printerOf(handle);
    written = 0;
    if (!printer.documentStarted || printer.documentFailed)
        return false;
    if (cupsWriteRequestData(printer.http, reinterpret_cast<const char*>(data), count) !=
        HTTP_STATUS_CONTINUE) {
        printer.documentFailed = true;
        return false;
    }
    printer.anyWritten = true;
    written = count;
    return true;
}

bool CupsSpooler::EndPagePrinter(Handle handle)
{
    const CupsPrinter& printer = *printerOf(handle);
    return printer.documentStarted && !printer.documentFailed;
}

bool CupsSpooler::EndDocPrinter(Handle handle)
{
    CupsPrinter& printer = *printerOf(handle);
    if (printer.jobId <= 0)
        return false;
    bool finished = false;
    if (printer.documentStarted && !printer.documentFailed) {
        // An empty document still ends the request; it is cancelled below like any other.
        finished = cupsFinishDocument(printer.http, printer.dest->name) <= IPP_STATUS_OK_CONFLICTING;
        printer.documentFailed = !finished;
    }
    if (finished && printer.anyWritten) {
        printer.jobId = 0;
        printer.documentStarted = false;
        return true;
    }
    cancelJob(printer);
    printer.documentStarted = false;
    return false;
}

bool CupsSpooler::ClosePrinter(Handle handle)
{
    CupsPrinter* printer = printerOf(handle);
    if (!printer)
        return false;
    cancelJob(*printer);
    cupsFreeDests(1, printer->dest);
    httpClose(printer->http);
    delete printer;
    return true;
}

} // namespace kv3

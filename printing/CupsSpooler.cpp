#include "CupsSpooler.h"

#include "CupsJob.h"
#include "PrintServer.h"
#include "QueueLookup.h"
#include "ServerWait.h"

#include <memory>
#include <optional>

namespace kv3 {

namespace {

struct CupsPrinter
{
    explicit CupsPrinter(const ServerAddress& address) : server(address) {}

    ServerConnection server;
    QByteArray queue;
    std::optional<CupsJob> job;
};

CupsPrinter* printerOf(Spooler::Handle handle)
{
    return static_cast<CupsPrinter*>(handle);
}

// One spooler call: the server gets a fresh time-out, and the window is not held up.
template <class Call> bool serverCall(CupsPrinter& printer, Call&& call)
{
    return awaitOffThread([&] {
        printer.server.startCall();
        return call();
    });
}

} // namespace

bool CupsSpooler::OpenPrinter(const QString& printerName, Handle& handle)
{
    handle = nullptr;
    const ServerAddress address = ServerAddress::ofThisThread();
    std::unique_ptr<CupsPrinter> printer = awaitOffThread([&] {
        auto opened = std::make_unique<CupsPrinter>(address);
        if (const std::optional<QByteArray> queue = findUsableQueue(opened->server, printerName))
            opened->queue = *queue;
        return opened;
    });
    if (printer->queue.isEmpty())
        return false;
    handle = printer.release();
    return true;
}

bool CupsSpooler::StartDocPrinter(Handle handle, const QString& documentName)
{
    CupsPrinter& printer = *printerOf(handle);
    if (printer.job)
        return false;
    printer.job.emplace(printer.server, printer.queue);
    return serverCall(printer, [&] { return printer.job->create(documentName); });
}

bool CupsSpooler::StartPagePrinter(Handle handle)
{
    CupsPrinter& printer = *printerOf(handle);
    if (!printer.job)
        return false;
    return serverCall(printer, [&] { return printer.job->startDocument(CUPS_FORMAT_RAW); });
}

bool CupsSpooler::WritePrinter(Handle handle, const uint8_t* data, uint32_t count, uint32_t& written)
{
    CupsPrinter& printer = *printerOf(handle);
    written = 0;
    if (!printer.job)
        return false;
    const bool ok =
        serverCall(printer, [&] { return printer.job->write(reinterpret_cast<const char*>(data), count); });
    if (ok)
        written = count;
    return ok;
}

bool CupsSpooler::EndPagePrinter(Handle handle)
{
    const CupsPrinter& printer = *printerOf(handle);
    return printer.job && printer.job->documentStarted() && !printer.job->failed();
}

bool CupsSpooler::EndDocPrinter(Handle handle)
{
    CupsPrinter& printer = *printerOf(handle);
    if (!printer.job || !printer.job->created())
        return false;
    const bool printed = serverCall(printer, [&] {
        // A job that received no bytes is no success: it goes, unfinished, like a failed one.
        if (!printer.job->anyWritten()) {
            printer.job->cancel();
            return false;
        }
        return printer.job->finish();
    });
    printer.job.reset();
    return printed;
}

bool CupsSpooler::ClosePrinter(Handle handle)
{
    CupsPrinter* printer = printerOf(handle);
    if (!printer)
        return false;
    if (printer->job) {
        serverCall(*printer, [&] {
            printer->job.reset();
            return true;
        });
    }
    delete printer;
    return true;
}

} // namespace kv3

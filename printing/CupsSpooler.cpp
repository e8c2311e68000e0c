// SPDX-License-Identifier: GPL-3.0-or-later
#include "CupsSpooler.h"

#include "CupsJob.h"
#include "PrintServer.h"
#include "QueueLookup.h"
#include "ServerWait.h"

#include <optional>

namespace kv3 {

namespace {

// The job's steps, on the worker thread. The queue's look-up has the connection's first
// time-out; every later step, the cancelling or ending of the job included, a fresh one.
bool sendRawJob(const ServerAddress& address, const QString& printerName, const QString& documentName,
                QByteArrayView data)
{
    ServerConnection server(address);
    const std::optional<QByteArray> queue = findUsableQueue(server, printerName);
    if (!queue)
        return false;
    CupsJob job(server, *queue);
    const auto step = [&server](auto&& call) {
        server.startCall();
        return call();
    };
    // A job that receives no bytes is no success: it goes, unfinished, like a failed one.
    // Its document is left open rather than ended empty, so that the server is still
    // waiting for it and takes the cancel at once.
    const bool sent = step([&] { return job.create(documentName); }) &&
                      step([&] { return job.startDocument(CUPS_FORMAT_RAW); }) && !data.isEmpty() &&
                      step([&] { return job.write(data.data(), size_t(data.size())); });
    return step([&] {
        if (sent)
            return job.finish();
        job.cancel();
        return false;
    });
}

} // namespace

bool CupsSpooler::printRawDocument(const QString& printerName, const QString& documentName,
                                   QByteArrayView data)
{
    const ServerAddress address = ServerAddress::ofThisThread();
    return awaitOffThread([&] { return sendRawJob(address, printerName, documentName, data); });
}

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
#include "CupsJob.h"
#include "DefaultDestinationQuery.h"
#include "PrintServer.h"
#include "TextFilePrinter.h"

#include <QFile>
#include <QFileInfo>
#include <thread>

namespace kv3 {

namespace {

bool printOnDefaultDestination(const ServerAddress& address, const QString& path, const QString& title)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    ServerConnection server(address);
    const std::optional<PrintDestination> destination = queryDefaultDestination(server);
    if (!destination)
        return false;
    server.startCall();
    CupsJob job(server, destination->name.toUtf8());
    return job.create(title) && job.startDocument("text/plain") &&
           job.write(text.constData(), size_t(text.size())) && job.finish();
}

} // namespace

void printTextFile(const QString& path)
{
    // The window must not wait on the server, not even a dead one, so the whole
    // exchange runs on a thread of its own with its own copy of the path. Every call
    // in it is bounded, so the thread ends by itself.
    std::thread(printOnDefaultDestination, ServerAddress::ofThisThread(), path, QFileInfo(path).fileName())
        .detach();
}

bool printTextFileAndWait(const QString& path)
{
    return printOnDefaultDestination(ServerAddress::ofThisThread(), path, QFileInfo(path).fileName());
}

} // namespace kv3

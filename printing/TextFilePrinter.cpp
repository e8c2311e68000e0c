#include "TextFilePrinter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cups/cups.h>
#include <thread>

namespace kv3 {

namespace {

constexpr std::chrono::milliseconds kConnectTimeout{30000};

http_t* connectToServer()
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                        int(kConnectTimeout.count()), nullptr);
}

void printOnDefaultDestination(const QByteArray& path, const QByteArray& title)
{
    http_t* http = connectToServer();
    if (!http)
        return;
    if (cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr)) {
        cups_option_t* options = nullptr;
        const int optionCount = cupsAddOption("document-format", "text/plain", 0, &options);
        cupsPrintFile2(http, dest->name, path.constData(), title.constData(), optionCount, options);
        cupsFreeOptions(optionCount, options);
        cupsFreeDests(1, dest);
    }
    httpClose(http);
}

} // namespace

void printTextFile(const QString& path)
{
    // The window must not wait on the server, not even a dead one, so the whole
    // exchange runs on a thread of its own with its own copy of the path.
    std::thread(printOnDefaultDestination, QFile::encodeName(path), QFileInfo(path).fileName().toUtf8())
        .detach();
}

} // namespace kv3

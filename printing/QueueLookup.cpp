// SPDX-License-Identifier: GPL-3.0-or-later
#include "QueueLookup.h"

#include <QList>

namespace kv3 {

namespace {

const char* const kQueueAttributes[] = {"printer-name", "printer-info", "printer-state",
                                        "printer-is-accepting-jobs"};

struct Queue
{
    QByteArray name;
    QByteArray description;
    bool usable = true;
};

ipp_t* newRequest(ipp_op_t operation)
{
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(kQueueAttributes)), nullptr, kQueueAttributes);
    return request;
}

// The printer groups of a response, in order.
QList<Queue> queuesOf(ipp_t* response)
{
    QList<Queue> queues;
    Queue current;
    const auto close = [&] {
        if (!current.name.isEmpty())
            queues << current;
        current = {};
    };
    for (ipp_attribute_t* attr = ippFirstAttribute(response); attr; attr = ippNextAttribute(response)) {
        const char* name = ippGetName(attr);
        if (!name || ippGetGroupTag(attr) != IPP_TAG_PRINTER) {
            close();
            continue;
        }
        const QByteArray key(name);
        if (key == "printer-name")
            current.name = ippGetString(attr, 0, nullptr);
        else if (key == "printer-info")
            current.description = ippGetString(attr, 0, nullptr);
        else if (key == "printer-state")
            current.usable = current.usable && ippGetInteger(attr, 0) != IPP_PSTATE_STOPPED;
        else if (key == "printer-is-accepting-jobs")
            current.usable = current.usable && ippGetBoolean(attr, 0);
    }
    close();
    return queues;
}

std::optional<QByteArray> usableName(const Queue& queue)
{
    return queue.usable ? std::optional<QByteArray>(queue.name) : std::nullopt;
}

} // namespace

std::optional<QByteArray> findUsableQueue(ServerConnection& server, const QString& printerName)
{
    // The queue's own name is tried first so that a description cannot shadow it.
    const QByteArray queueName = QString(printerName).replace(QLatin1Char(' '), QLatin1Char('_')).toUtf8();
    ipp_t* request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 queueUri(queueName).constData());
    ipp_t* response = server.send(request, "/");
    if (!response)
        return std::nullopt;
    const ipp_status_t status = ippGetStatusCode(response);
    const QList<Queue> named = queuesOf(response);
    ippDelete(response);
    if (status <= IPP_STATUS_OK_CONFLICTING)
        return named.isEmpty() ? std::nullopt : usableName(named.first());
    if (status != IPP_STATUS_ERROR_NOT_FOUND)
        return std::nullopt;

    response = server.send(newRequest(IPP_OP_CUPS_GET_PRINTERS), "/");
    if (!response)
        return std::nullopt;
    const QList<Queue> all =
        ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING ? queuesOf(response) : QList<Queue>{};
    ippDelete(response);
    const QByteArray description = printerName.toUtf8();
    for (const Queue& queue : all) {
        if (queue.description == description)
            return usableName(queue);
    }
    return std::nullopt;
}

} // namespace kv3

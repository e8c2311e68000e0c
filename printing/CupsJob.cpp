// SPDX-License-Identifier: GPL-3.0-or-later
#include "CupsJob.h"

#include <utility>

namespace kv3 {

CupsJob::CupsJob(ServerConnection& server, const QByteArray& queue) : m_server(server), m_queue(queue)
{
}

CupsJob::~CupsJob()
{
    cancel();
}

// Create-Job written out: libcups' cupsCreateJob asks the server about the destination
// first, on connections of its own that no time-out of ours governs.
bool CupsJob::create(const QString& title)
{
    if (created() || !m_server.usable())
        return false;
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 queueUri(m_queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    if (!title.isNull())
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                     title.toUtf8().constData());
    ipp_t* response = m_server.send(request, queueResource(m_queue).constData());
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            m_id = ippGetInteger(id, 0);
    }
    ippDelete(response);
    return created();
}

bool CupsJob::startDocument(const char* format)
{
    if (!created() || m_documentStarted || !m_server.usable())
        return false;
    const http_status_t status =
        cupsStartDocument(m_server.http(), m_queue.constData(), m_id, nullptr, format, 1);
    m_documentStarted = true;
    m_failed = status != HTTP_STATUS_CONTINUE;
    return !m_failed;
}

bool CupsJob::write(const char* data, size_t size)
{
    if (!m_documentStarted || m_failed || !m_server.usable())
        return false;
    if (cupsWriteRequestData(m_server.http(), data, size) != HTTP_STATUS_CONTINUE) {
        m_failed = true;
        return false;
    }
    return true;
}

bool CupsJob::finish()
{
    if (!m_documentStarted || m_failed || !m_server.usable()) {
        m_failed = true;
        cancel();
        return false;
    }
    // cupsFinishDocument gives the thread's last IPP status, which is the previous
    // request's when this answer never comes; the verdict is read here instead.
    const QByteArray resource = queueResource(m_queue);
    ipp_t* response = cupsGetResponse(m_server.http(), resource.constData());
    const bool accepted = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
    ippDelete(response);
    m_documentStarted = false;
    if (!accepted) {
        m_failed = true;
        cancel();
        return false;
    }
    m_id = 0;
    return true;
}

void CupsJob::cancel()
{
    if (!created())
        return;
    const int id = std::exchange(m_id, 0);
    const bool failed = m_failed;
    m_documentStarted = false;
    if (!m_server.usable())
        return;
    // A failed document can leave the connection mid-request: drop what is left of it,
    // and when the cancel still fails, try once more on a fresh connection.
    if (failed)
        httpFlush(m_server.http());
    if (!cancelJob(id) && m_server.reconnect())
        cancelJob(id);
}

bool CupsJob::cancelJob(int id)
{
    ipp_t* request = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 queueUri(m_queue).constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* response = m_server.send(request, "/jobs/");
    const bool cancelled = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
    ippDelete(response);
    return cancelled;
}

} // namespace kv3

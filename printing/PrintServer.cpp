// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintServer.h"

#include <algorithm>
#include <atomic>

namespace kv3 {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait asks whether its deadline has passed: the granularity of the bound.
constexpr double kWaitSliceSeconds = 0.1;

std::atomic<std::chrono::milliseconds::rep> g_timeoutOverride{0};

} // namespace

std::chrono::milliseconds printServerTimeout()
{
    const auto override = g_timeoutOverride.load();
    return override > 0 ? std::chrono::milliseconds(override) : kPrintServerTimeout;
}

void setPrintServerTimeout(std::chrono::milliseconds timeout)
{
    g_timeoutOverride = timeout.count();
}

ServerAddress ServerAddress::ofThisThread()
{
    return {QByteArray(cupsServer()), ippPort(), cupsEncryption()};
}

ServerConnection::ServerConnection(const ServerAddress& address) : m_address(address)
{
    startCall();
    connect();
}

ServerConnection::~ServerConnection()
{
    httpClose(m_http);
}

void ServerConnection::startCall()
{
    m_deadline = Clock::now() + printServerTimeout();
}

int ServerConnection::remainingMilliseconds() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void ServerConnection::connect()
{
    const int remaining = remainingMilliseconds();
    if (remaining == 0) {
        m_timedOut = true;
        return;
    }
    m_http = httpConnect2(m_address.host.constData(), m_address.port, nullptr, AF_UNSPEC,
                          m_address.encryption, 1, remaining, nullptr);
    if (m_http)
        httpSetTimeout(m_http, kWaitSliceSeconds, &ServerConnection::keepWaiting, this);
}

bool ServerConnection::reconnect()
{
    if (m_timedOut)
        return false;
    httpClose(m_http);
    m_http = nullptr;
    connect();
    return usable();
}

int ServerConnection::keepWaiting(http_t* /*http*/, void* connection)
{
    auto* self = static_cast<ServerConnection*>(connection);
    if (!self->m_timedOut && Clock::now() < self->m_deadline)
        return 1;
    self->m_timedOut = true;
    return 0;
}

bool ServerConnection::usable() const
{
    if (m_http && !m_timedOut && remainingMilliseconds() == 0)
        m_timedOut = true;
    return m_http && !m_timedOut;
}

ipp_t* ServerConnection::send(ipp_t* request, const char* resource)
{
    if (!usable()) {
        ippDelete(request);
        return nullptr;
    }
    return cupsDoRequest(m_http, request, resource);
}

QByteArray queueUri(const QByteArray& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.constData());
    return QByteArray(uri);
}

QByteArray queueResource(const QByteArray& queue)
{
    return QByteArrayLiteral("/printers/") + queue;
}

} // namespace kv3

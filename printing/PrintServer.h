// SPDX-License-Identifier: GPL-3.0-or-later
// A connection to the print server that never waits long: every call made on it has
// printServerTimeout() to be answered, and a server that lets a deadline pass is asked
// nothing more on that connection. A wedged server (one that takes the connection and
// never replies) thus costs the caller one time-out, not libcups' own minute per request.
#pragma once

#include <QByteArray>
#include <chrono>
#include <cups/cups.h>

namespace kv3 {

// How long one call to the print server may wait for its answers: 5 s from the call's
// start. libcups waits up to one second of its own for a request's 100-continue before it
// sends the body, so a request begun just before the deadline may overrun it by that.
constexpr std::chrono::milliseconds kPrintServerTimeout{5000};

std::chrono::milliseconds printServerTimeout();
// For tests: a shorter wait, so that a wedged server is met in a fraction of a second.
// Zero restores kPrintServerTimeout.
void setPrintServerTimeout(std::chrono::milliseconds timeout);

// The server that libcups names on the calling thread (cupsSetServer, CUPS_SERVER,
// client.conf, else the local scheduler). Taken on the caller's thread so that a call
// carried out on a worker thread still goes where the caller's libcups points.
struct ServerAddress
{
    QByteArray host;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;

    static ServerAddress ofThisThread();
};

class ServerConnection
{
public:
    // Connects, giving up after printServerTimeout(); the connection's first call has
    // begun with it.
    explicit ServerConnection(const ServerAddress& address);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connected, and the server has missed no deadline: the current call's time is not
    // up, so a request may still be made.
    bool usable() const;
    http_t* http() const { return m_http; }

    // Begins a new call: the server has printServerTimeout() from now.
    void startCall();

    // One IPP request and its response; nullptr when the server is not usable, does
    // not answer in time or answers with an HTTP error. Takes ownership of request.
    ipp_t* send(ipp_t* request, const char* resource);

    // Drops the connection and connects again (the old one may be in mid-request),
    // within the current call's time. False when the new connection fails.
    bool reconnect();

private:
    static int keepWaiting(http_t* http, void* connection);
    void connect();
    int remainingMilliseconds() const;

    ServerAddress m_address;
    http_t* m_http = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    mutable bool m_timedOut = false;
};

// The IPP URI of a queue on the connected server, as libcups writes it itself.
QByteArray queueUri(const QByteArray& queue);
QByteArray queueResource(const QByteArray& queue);

} // namespace kv3

// SPDX-License-Identifier: GPL-3.0-or-later
// The caps that keep one browser, or anything else on the network, from taking the board
// for itself: the connections open at once (the pages' live streams among them), the
// bytes a connection may send before it is answered (a request of the board's is a GET
// of a few hundred bytes), and how long a connection may stay silent both ways (a live
// stream hears from the board every 15 s). A connection over the cap is answered 503, a
// request over the size 413, and each is then closed; an idle one is closed.
//
// The caps stand between the listening server and Qt HttpServer: CappedServer hands the
// HTTP server only the connections the caps admit, and the caps see a connection's
// bytes before the HTTP server does. The two answers are written here whole, as fixed
// texts: no request is parsed here.
#pragma once

#include <QObject>
#include <QTcpServer>
#include <chrono>

class QTcpSocket;

namespace board {

struct CapLimits
{
    int connections = 500;
    qint64 requestBytes = 64 * 1024;
    std::chrono::milliseconds idle{60000};
};

class ConnectionCaps : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionCaps(CapLimits limits, QObject* parent = nullptr);

    // Takes a connection the listening server accepted: true when it is within the cap,
    // and then watched; false when it is over the cap, and then answered and closed here.
    bool admit(QTcpSocket* socket);
    int open() const { return m_open; }
    const CapLimits& limits() const { return m_limits; }

private:
    void watch(QTcpSocket* socket);
    void refuseOverCap(QTcpSocket* socket);

    CapLimits m_limits;
    int m_open = 0;
};

// A listening server (QTcpServer, or QSslServer once the handshake is done) whose
// connections pass the caps before the HTTP server takes them.
template <class Server> class CappedServer final : public Server
{
public:
    CappedServer(ConnectionCaps& caps, QObject* parent) : Server(parent), m_caps(caps) {}

    QTcpSocket* nextPendingConnection() override
    {
        while (QTcpSocket* socket = Server::nextPendingConnection()) {
            if (m_caps.admit(socket))
                return socket;
        }
        return nullptr;
    }

private:
    ConnectionCaps& m_caps;
};

} // namespace board

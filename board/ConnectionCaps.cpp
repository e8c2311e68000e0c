// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConnectionCaps.h"

#include <QTcpSocket>
#include <QTimer>

namespace board {

namespace {

using namespace std::chrono_literals;

// How long a refused connection is kept, reading what still comes, before it is closed:
// a socket closed with bytes unread is reset, and the client may lose the answer.
constexpr auto kLingerQuiet = 500ms;
constexpr auto kLingerMost = 5s;

QByteArray refusal(const char* statusLine, const char* text)
{
    const QByteArray body = QByteArray(text) + '\n';
    return QByteArray("HTTP/1.1 ") + statusLine +
           "\r\nContent-Type: text/plain; charset=utf-8"
           "\r\nContent-Length: " +
           QByteArray::number(body.size()) +
           "\r\nConnection: close"
           "\r\nCache-Control: no-store"
           "\r\nX-Content-Type-Options: nosniff"
           "\r\nContent-Security-Policy: default-src 'none'"
           "\r\n\r\n" +
           body;
}

// Writes the answer, then reads and drops whatever else comes until the client closes or
// has been quiet for a moment, and closes.
void answerAndClose(QTcpSocket* socket, const QByteArray& answer)
{
    socket->readAll();
    socket->write(answer);
    auto* quiet = new QTimer(socket);
    quiet->setSingleShot(true);
    QObject::connect(quiet, &QTimer::timeout, socket, &QTcpSocket::disconnectFromHost);
    QObject::connect(socket, &QTcpSocket::readyRead, quiet, [socket, quiet] {
        socket->readAll();
        quiet->start(kLingerQuiet);
    });
    quiet->start(kLingerQuiet);
    QTimer::singleShot(kLingerMost, socket, &QTcpSocket::abort);
}

} // namespace

ConnectionCaps::ConnectionCaps(CapLimits limits, QObject* parent) : QObject(parent), m_limits(limits)
{
}

bool ConnectionCaps::admit(QTcpSocket* socket)
{
    if (m_open >= m_limits.connections) {
        refuseOverCap(socket);
        return false;
    }
    ++m_open;
    connect(socket, &QObject::destroyed, this, [this] { --m_open; });
    watch(socket);
    return true;
}

void ConnectionCaps::refuseOverCap(QTcpSocket* socket)
{
    // The connection is the caps' own now: the HTTP server never sees it.
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    const QByteArray answer = refusal("503 Service Unavailable", "Too many connections to the board");
    // Answered once its request is there; a client that sends nothing is closed anyway.
    connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
        answerAndClose(socket, answer);
    });
    QTimer::singleShot(kLingerMost, socket, &QTcpSocket::abort);
}

void ConnectionCaps::watch(QTcpSocket* socket)
{
    // The bytes come to this slot before the HTTP server's (connected after it), which
    // reads what has come each time; an answer written starts the count again.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
    idle->start(m_limits.idle);
    auto unanswered = std::make_shared<qint64>(0);
    auto refused = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, idle, unanswered, refused] {
        if (*refused) {
            socket->readAll();
            return;
        }
        idle->start(m_limits.idle);
        *unanswered += socket->bytesAvailable();
        if (*unanswered > m_limits.requestBytes) {
            *refused = true;
            answerAndClose(socket,
                           refusal("413 Content Too Large", "The request is too large for the board"));
        }
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [this, idle, unanswered, refused] {
        if (*refused)
            return;
        *unanswered = 0;
        idle->start(m_limits.idle);
    });
}

} // namespace board

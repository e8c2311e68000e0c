// SPDX-License-Identifier: GPL-3.0-or-later
// The board's web server: the line page and its script and style (built in), the line's
// state as JSON (/api/line) and the live stream of it (/events, Server-Sent Events: the
// whole state when a page connects or reconnects, then each new run's tile and each tile
// whose station's heartbeat changed it or that fell silent; while the
// line's server is lost, a fault, and the whole state again once it is back). Only GET
// is answered, and nothing it answers writes to the line's server. Every response
// carries a Content-Security-Policy that allows no inline script and nothing from
// elsewhere. Behind a viewer's password every request without it gets 401 and nothing
// else; the connections pass the caps (ConnectionCaps) first.
#pragma once

#include "ConnectionCaps.h"
#include "ControlCharts.h"
#include "ServingOptions.h"
#include "records/StoreError.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace kv3 {
class LineConnection;
}

namespace board {

class LineSession;

class BoardServer : public QObject
{
    Q_OBJECT
public:
    // Serves the state read through the session (which it does not own), pushing each run
    // it reports.
    BoardServer(LineSession& session, QObject* parent = nullptr);
    ~BoardServer() override;

    // Listens as options say (port 0: any free port); the reason when it cannot ("port
    // in use").
    std::optional<QString> listen(const ServingOptions& options);
    quint16 port() const;
    // How long a station may go without a heartbeat before its tile says it is not
    // heard from (kDefaultSilentAfter until set).
    void setSilentAfter(std::chrono::milliseconds silentAfter);
    // Pages connected to the live stream now.
    int streams() const { return static_cast<int>(m_streams.size()); }
    // Stops listening and closes every connection, the pages' streams first; closed()
    // once they are gone (a page that reads nothing is cut off after two seconds).
    void close();

signals:
    void closed();

private:
    struct Stream;
    void openStream(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    void pushRun(const QString& runId);
    void pushStation(const QString& station);
    // A station's tile as read (none: nothing to show), marked with its warnings, to
    // every page; a fault of the server is the session's to report.
    enum class WarningsOfStation
    {
        AsTheyWere,
        ReadAgain
    };
    using TileRead = std::function<kv3::StoreResult<std::optional<QJsonObject>>(kv3::LineConnection&)>;
    void pushTile(const TileRead& read, WarningsOfStation warnings);
    void checkSilence();
    void pushToAll(const QByteArray& message);
    void closeStream(QTcpSocket* socket);
    bool refuses(const QHttpServerRequest& request) const;

    LineSession& m_session;
    StationWarnings m_warnings;
    QHttpServer m_http;
    QTcpServer* m_tcp = nullptr; // owned by m_http once bound
    ConnectionCaps* m_caps = nullptr;
    std::optional<ViewerPassword> m_password;
    bool m_closing = false;
    std::vector<std::unique_ptr<Stream>> m_streams;
    QTimer m_keepAlive;
    std::chrono::milliseconds m_silentAfter{};
    QTimer m_silenceCheck;
    QSet<QString> m_silent; // the stations found silent at the last check
};

} // namespace board

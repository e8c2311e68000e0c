#include "BoardServer.h"

#include "BoardTexts.h"
#include "LineState.h"
#include "LiveFeed.h"
#include "line/LineConnection.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace board {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Scripts, styles and data from the board itself only; no inline script or style, no
// plug-ins, no frames around the page.
constexpr char kPolicy[] = "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self';"
                           " img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

QByteArray asset(const QString& name)
{
    QFile file(QStringLiteral(":/board/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void answer(QHttpServerResponder& responder, const QByteArray& body, const QByteArray& type,
            Status status = Status::Ok)
{
    responder.write(body,
                    {{"Content-Type", type},
                     {"Content-Security-Policy", kPolicy},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Referrer-Policy", "no-referrer"},
                     {"Cache-Control", "no-store"}},
                    status);
}

Language languageOf(const QHttpServerRequest& request)
{
    return chooseLanguage(request.value("Accept-Language"));
}

// The line page in the browser's language: its few fixed texts are put in as HTML text.
QByteArray linePage(Language language)
{
    QString page = QString::fromUtf8(asset(QStringLiteral("index.html")));
    const QJsonObject texts = boardTexts(language);
    page.replace(QStringLiteral("{{lang}}"), languageTag(language));
    for (const char* key : {"title", "connectionLost"})
        page.replace(QStringLiteral("{{%1}}").arg(QLatin1StringView(key)),
                     texts.value(QLatin1StringView(key)).toString().toHtmlEscaped());
    return page.toUtf8();
}

QByteArray streamEvent(const char* name, const QJsonObject& data)
{
    return QByteArray("event: ") + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) +
           "\n\n";
}

} // namespace

struct BoardServer::Stream
{
    QHttpServerResponder responder;
    QTcpSocket* socket;
};

BoardServer::BoardServer(kv3::LineConnection& connection, LiveFeed& feed, QObject* parent)
    : QObject(parent), m_connection(connection)
{
    using Method = QHttpServerRequest::Method;
    m_http.route("/", Method::Get, [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        answer(responder, linePage(languageOf(request)), "text/html; charset=utf-8");
    });
    m_http.route("/board.js", Method::Get, [](QHttpServerResponder&& responder) {
        answer(responder, asset(QStringLiteral("board.js")), "text/javascript; charset=utf-8");
    });
    m_http.route("/board.css", Method::Get, [](QHttpServerResponder&& responder) {
        answer(responder, asset(QStringLiteral("board.css")), "text/css; charset=utf-8");
    });
    m_http.route("/icon.svg", Method::Get, [](QHttpServerResponder&& responder) {
        answer(responder, asset(QStringLiteral("icon.svg")), "image/svg+xml");
    });
    m_http.route(
        "/api/line", Method::Get,
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const kv3::StoreResult<QJsonArray> tiles = stationTiles(m_connection);
            if (!tiles) {
                qWarning().noquote() << tiles.error().message;
                answer(responder,
                       QJsonDocument(QJsonObject{{QStringLiteral("fault"), tiles.error().message}}).toJson(),
                       "application/json", Status::ServiceUnavailable);
                return;
            }
            const Language language = languageOf(request);
            const QJsonObject state{{QStringLiteral("lang"), languageTag(language)},
                                    {QStringLiteral("stations"), tiles.value()}};
            answer(responder, QJsonDocument(state).toJson(QJsonDocument::Compact), "application/json");
        });
    m_http.route("/events", Method::Get,
                 [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     openStream(request, std::move(responder));
                 });
    connect(&feed, &LiveFeed::runArrived, this, &BoardServer::pushRun);
    // A comment now and then: a page that has gone without a word is noticed, and a proxy
    // keeps the stream open.
    m_keepAlive.setInterval(15000);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        for (const auto& stream : m_streams)
            stream->responder.writeBody(": alive\n\n");
    });
    m_keepAlive.start();
}

BoardServer::~BoardServer() = default;

std::optional<QString> BoardServer::listen(const QHostAddress& address, quint16 port)
{
    auto* tcp = new QTcpServer(this);
    if (!tcp->listen(address, port)) {
        const QString why = tcp->errorString();
        delete tcp;
        return why;
    }
    m_tcp = tcp;
    m_http.bind(tcp);
    return std::nullopt;
}

quint16 BoardServer::port() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

void BoardServer::openStream(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    const kv3::StoreResult<QJsonArray> tiles = stationTiles(m_connection);
    if (!tiles) {
        // The page says it has lost the board and tries again; 503 would make the browser
        // give up on the stream.
        qWarning().noquote() << tiles.error().message;
    }
    QTcpSocket* socket = responder.socket();
    responder.writeStatusLine(Status::Ok);
    responder.writeHeaders({{"Content-Type", "text/event-stream; charset=utf-8"},
                            {"Cache-Control", "no-store"},
                            {"X-Content-Type-Options", "nosniff"},
                            {"Content-Security-Policy", kPolicy}});
    if (!tiles) {
        responder.writeBody("retry: 2000\n\n");
        socket->disconnectFromHost();
        return;
    }
    const Language language = languageOf(request);
    const QJsonObject state{{QStringLiteral("lang"), languageTag(language)},
                            {QStringLiteral("texts"), boardTexts(language)},
                            {QStringLiteral("stations"), tiles.value()}};
    responder.writeBody(QByteArray("retry: 1000\n\n") + streamEvent("state", state));
    m_streams.push_back(std::make_unique<Stream>(Stream{std::move(responder), socket}));
    // Before Qt HttpServer deletes the socket, the stream goes.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closeStream(socket); });
}

void BoardServer::closeStream(QTcpSocket* socket)
{
    std::erase_if(m_streams, [socket](const auto& stream) { return stream->socket == socket; });
}

void BoardServer::pushRun(const QString& runId)
{
    const kv3::StoreResult<std::optional<QJsonObject>> tile = tileOfRun(m_connection, runId);
    if (!tile) {
        qWarning().noquote() << tile.error().message;
        return;
    }
    if (!tile.value())
        return;
    const QByteArray message = streamEvent("tile", *tile.value());
    for (const auto& stream : m_streams)
        stream->responder.writeBody(message);
}

} // namespace board

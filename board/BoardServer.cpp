// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoardServer.h"

#include "BoardTexts.h"
#include "ControlCharts.h"
#include "LineSession.h"
#include "LineState.h"
#include "StationPage.h"
#include "UnitPage.h"
#include "ViewerGate.h"
#include "line/LineConnection.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>
#include <functional>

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

// A page of the board: its body (NAME.body.html), the key of its title's text and its
// own script, put into the pages' one shell (shell.html) at ${body}, ${title} and
// ${script}.
struct Page
{
    const char* name;
    const char* titleKey;
    const char* script;
};

constexpr Page kLinePage{"index", "title", "board.js"};
constexpr Page kRecordsPages[] = {{"unit", "unitTitle", "unit.js"},
                                  {"station", "stationTitle", "station.js"}};

// A page in the browser's language: its fixed texts ({{key}}, from the texts' table) put
// in as HTML text, and its mode ({{mode}}: "tv" for the line page on a screen).
QByteArray pageOf(const Page& shape, Language language, const QString& mode = {})
{
    QString page = QString::fromUtf8(asset(QStringLiteral("shell.html")));
    page.replace(QStringLiteral("${title}"), QStringLiteral("{{%1}}").arg(QLatin1StringView(shape.titleKey)));
    page.replace(QStringLiteral("${script}"), QLatin1StringView(shape.script));
    page.replace(QStringLiteral("${body}"),
                 QString::fromUtf8(asset(QLatin1StringView(shape.name) + QStringLiteral(".body.html"))));
    const QJsonObject texts = boardTexts(language);
    page.replace(QStringLiteral("{{lang}}"), languageTag(language));
    page.replace(QStringLiteral("{{mode}}"), mode);
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
    QString filled;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(page)) {
        filled += QStringView(page).mid(done, match.capturedStart() - done);
        filled += texts.value(match.captured(1)).toString().toHtmlEscaped();
        done = match.capturedEnd();
    }
    filled += QStringView(page).mid(done);
    return filled.toUtf8();
}

void answerPage(QHttpServerResponder& responder, const QHttpServerRequest& request, const Page& page,
                const QString& mode = {})
{
    answer(responder, pageOf(page, languageOf(request), mode), "text/html; charset=utf-8");
}

void answerJson(QHttpServerResponder& responder, const QJsonObject& body, Status status = Status::Ok)
{
    answer(responder, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", status);
}

QByteArray streamEvent(const char* name, const QJsonObject& data)
{
    return QByteArray("event: ") + name + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) +
           "\n\n";
}

// The whole state for a page in its language: every station's tile, and the texts for a
// page's stream.
kv3::StoreResult<QJsonObject> lineState(LineSession& session, StationWarnings& warnings, Language language,
                                        bool withTexts, std::chrono::milliseconds silentAfter)
{
    kv3::LineConnection* connection = session.connection();
    if (!connection)
        return kv3::StoreError{kv3::StoreError::Kind::CannotOpen, session.fault()};
    kv3::StoreResult<QJsonArray> tiles = stationTiles(*connection, silentAfter);
    if (!tiles) {
        session.report(tiles.error());
        return tiles.error();
    }
    for (auto&& value : tiles.value()) {
        QJsonObject tile = value.toObject();
        if (auto error = warnings.mark(*connection, tile)) {
            session.report(*error);
            return *error;
        }
        value = tile;
    }
    QJsonObject state{{QStringLiteral("lang"), languageTag(language)},
                      {QStringLiteral("stations"), tiles.value()}};
    if (withTexts)
        state.insert(QStringLiteral("texts"), boardTexts(language));
    return state;
}

// The records a page asks for by the query's item (a serial, a station's name), with the
// texts of the page's language: 400 without the item, 503 while the line's server is
// lost or does not answer.
void answerRecords(
    LineSession& session, const QHttpServerRequest& request, QHttpServerResponder& responder,
    const QString& item,
    const std::function<kv3::StoreResult<QJsonObject>(kv3::LineConnection&, const QString&, Language)>& read)
{
    const QString name = request.query().queryItemValue(item, QUrl::FullyDecoded);
    const Language language = languageOf(request);
    if (name.isEmpty()) {
        answerJson(responder,
                   {{QStringLiteral("error"), QStringLiteral("no %1 asked for").arg(item)},
                    {QStringLiteral("lang"), languageTag(language)},
                    {QStringLiteral("texts"), boardTexts(language)}},
                   Status::BadRequest);
        return;
    }
    kv3::LineConnection* connection = session.connection();
    kv3::StoreResult<QJsonObject> records =
        connection ? read(*connection, name, language)
                   : kv3::StoreResult<QJsonObject>(
                         kv3::StoreError{kv3::StoreError::Kind::CannotOpen, session.fault()});
    if (!records) {
        if (connection)
            session.report(records.error());
        answerJson(responder,
                   {{QStringLiteral("fault"), true}, {QStringLiteral("texts"), boardTexts(language)}},
                   Status::ServiceUnavailable);
        return;
    }
    QJsonObject page = records.value();
    page.insert(QStringLiteral("lang"), languageTag(language));
    page.insert(QStringLiteral("texts"), boardTexts(language));
    answerJson(responder, page);
}

} // namespace

struct BoardServer::Stream
{
    QHttpServerResponder responder;
    QTcpSocket* socket;
    Language language;
};

BoardServer::BoardServer(LineSession& session, QObject* parent) : QObject(parent), m_session(session)
{
    using Method = QHttpServerRequest::Method;
    // First of all rules: a request without the viewer's password is answered here alone.
    m_http.route<ViewerGate>([this](const QHttpServerRequest& request) { return refuses(request); },
                             QStringLiteral("/"), Method::AnyKnown,
                             [](QHttpServerResponder&& responder) {
                                 responder.write(
                                     QByteArray(),
                                     {{"WWW-Authenticate", R"(Basic realm="kv3-board", charset="UTF-8")"},
                                      {"Content-Type", "text/plain"},
                                      {"Content-Security-Policy", kPolicy},
                                      {"X-Content-Type-Options", "nosniff"},
                                      {"Cache-Control", "no-store"}},
                                     Status::Unauthorized);
                             });
    m_http.setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        answer(responder, "Not found\n", "text/plain; charset=utf-8", Status::NotFound);
    });
    m_http.route("/", Method::Get, [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const bool tv = request.query().queryItemValue(QStringLiteral("tv")) == u"1";
        answerPage(responder, request, kLinePage, tv ? QStringLiteral("tv") : QString());
    });
    m_http.route("/tv", Method::Get, [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        answerPage(responder, request, kLinePage, QStringLiteral("tv"));
    });
    for (const Page& page : kRecordsPages) {
        m_http.route(QStringLiteral("/") + QLatin1StringView(page.name), Method::Get,
                     [&page](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                         answerPage(responder, request, page);
                     });
    }
    static const struct
    {
        const char* name;
        const char* type;
    } kAssets[] = {
        {"board.js", "text/javascript; charset=utf-8"}, {"page.js", "text/javascript; charset=utf-8"},
        {"unit.js", "text/javascript; charset=utf-8"},  {"station.js", "text/javascript; charset=utf-8"},
        {"board.css", "text/css; charset=utf-8"},       {"icon.svg", "image/svg+xml"}};
    for (const auto& file : kAssets) {
        m_http.route(QStringLiteral("/") + QLatin1StringView(file.name), Method::Get,
                     [file](QHttpServerResponder&& responder) {
                         answer(responder, asset(QLatin1StringView(file.name)), file.type);
                     });
    }
    // A unit's and a station's records: the name asked for is a bound value of the
    // queries, never part of their text.
    m_http.route("/api/unit", Method::Get,
                 [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     answerRecords(m_session, request, responder, QStringLiteral("serial"),
                                   [](kv3::LineConnection& connection, const QString& serial,
                                      Language language) { return unitPage(connection, serial, language); });
                 });
    m_http.route("/api/station", Method::Get,
                 [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     answerRecords(
                         m_session, request, responder, QStringLiteral("name"),
                         [](kv3::LineConnection& connection, const QString& name, Language language) {
                             QSettings settings;
                             return stationPage(connection, name, language, settings);
                         });
                 });
    m_http.route(
        "/api/line", Method::Get,
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const auto state = lineState(m_session, m_warnings, languageOf(request), false, m_silentAfter);
            if (!state) {
                answer(responder, QJsonDocument(QJsonObject{{QStringLiteral("fault"), true}}).toJson(),
                       "application/json", Status::ServiceUnavailable);
                return;
            }
            answerJson(responder, state.value());
        });
    m_http.route("/events", Method::Get,
                 [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                     openStream(request, std::move(responder));
                 });
    connect(&session, &LineSession::runArrived, this, &BoardServer::pushRun);
    connect(&session, &LineSession::heartbeatArrived, this, &BoardServer::pushStation);
    // A station that stops beating writes nothing: the board looks for the ones that
    // have gone quiet.
    connect(&m_silenceCheck, &QTimer::timeout, this, &BoardServer::checkSilence);
    setSilentAfter(kDefaultSilentAfter);
    // The pages say that the line's server is lost, and read everything again once it is
    // back, so that what came meanwhile shows at once.
    // Runs may come while it is lost: the warnings are read again once it is back.
    connect(&session, &LineSession::lost, this, [this] {
        m_warnings.forgetAll();
        pushToAll(streamEvent("fault", {}));
    });
    connect(&session, &LineSession::restored, this, [this] {
        for (const auto& stream : m_streams) {
            if (const auto state = lineState(m_session, m_warnings, stream->language, true, m_silentAfter))
                stream->responder.writeBody(streamEvent("state", state.value()));
        }
    });
    // A comment now and then: a page that has gone without a word is noticed, and a proxy
    // keeps the stream open.
    m_keepAlive.setInterval(15000);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { pushToAll(": alive\n\n"); });
    m_keepAlive.start();
}

BoardServer::~BoardServer() = default;

std::optional<QString> BoardServer::listen(const ServingOptions& options)
{
    m_password = options.password;
    m_caps = new ConnectionCaps(options.caps, this);
    QTcpServer* tcp = nullptr;
    if (options.tls) {
        // Qt HttpServer takes the connection once the handshake is done; plain HTTP on
        // this port fails the handshake and is closed.
        auto* ssl = new CappedServer<QSslServer>(*m_caps, this);
        ssl->setSslConfiguration(*options.tls);
        tcp = ssl;
    } else {
        tcp = new CappedServer<QTcpServer>(*m_caps, this);
    }
    if (!tcp->listen(options.address, options.port)) {
        const QString why = tcp->errorString();
        delete tcp;
        return why;
    }
    m_tcp = tcp;
    m_http.bind(tcp);
    return std::nullopt;
}

bool BoardServer::refuses(const QHttpServerRequest& request) const
{
    return m_password && !m_password->admits(request.value("Authorization"));
}

void BoardServer::close()
{
    m_closing = true;
    if (m_tcp)
        m_tcp->close();
    if (m_streams.empty()) {
        QTimer::singleShot(0, this, &BoardServer::closed);
        return;
    }
    // A socket may go at once, and its stream with it: the sockets are taken first.
    const auto streamSockets = [this] {
        QList<QTcpSocket*> sockets;
        for (const auto& stream : m_streams)
            sockets += stream->socket;
        return sockets;
    };
    // Each stream's end is its page's sign to reconnect later; closed() when the last
    // socket has gone, or at the latest after two seconds.
    QTimer::singleShot(2000, this, [this, streamSockets] {
        for (QTcpSocket* socket : streamSockets())
            socket->abort();
        if (!m_streams.empty()) {
            m_streams.clear();
            emit closed();
        }
    });
    for (QTcpSocket* socket : streamSockets())
        socket->disconnectFromHost();
}

quint16 BoardServer::port() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

void BoardServer::openStream(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    QTcpSocket* socket = responder.socket();
    responder.writeStatusLine(Status::Ok);
    responder.writeHeaders({{"Content-Type", "text/event-stream; charset=utf-8"},
                            {"Cache-Control", "no-store"},
                            {"X-Content-Type-Options", "nosniff"},
                            {"Content-Security-Policy", kPolicy}});
    const Language language = languageOf(request);
    const auto state = lineState(m_session, m_warnings, language, true, m_silentAfter);
    // While the line's server is lost the page hears so, and gets the state once it is
    // back (an error status would make the browser give up on the stream).
    responder.writeBody(QByteArray("retry: 1000\n\n") +
                        (state ? streamEvent("state", state.value())
                               : streamEvent("fault", {{QStringLiteral("texts"), boardTexts(language)}})));
    m_streams.push_back(std::make_unique<Stream>(Stream{std::move(responder), socket, language}));
    // Before Qt HttpServer deletes the socket, the stream goes.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closeStream(socket); });
}

void BoardServer::closeStream(QTcpSocket* socket)
{
    const bool wasOpen = !m_streams.empty();
    std::erase_if(m_streams, [socket](const auto& stream) { return stream->socket == socket; });
    if (m_closing && wasOpen && m_streams.empty())
        emit closed();
}

void BoardServer::pushRun(const QString& runId)
{
    // A new run may have raised or cleared the station's warnings: they are read again.
    pushTile([&](kv3::LineConnection& connection) { return tileOfRun(connection, runId, m_silentAfter); },
             WarningsOfStation::ReadAgain);
}

void BoardServer::setSilentAfter(std::chrono::milliseconds silentAfter)
{
    m_silentAfter = silentAfter;
    // A tile turns within a quarter of the time, and the server is asked at most once a
    // second.
    m_silenceCheck.start(
        std::clamp(silentAfter / 4, std::chrono::milliseconds(20), std::chrono::milliseconds(1000)));
}

void BoardServer::pushStation(const QString& station)
{
    // The station's warnings as they were: a heartbeat brings no run.
    pushTile(
        [&](kv3::LineConnection& connection) { return tileOfStation(connection, station, m_silentAfter); },
        WarningsOfStation::AsTheyWere);
}

void BoardServer::pushTile(const TileRead& read, WarningsOfStation warnings)
{
    kv3::LineConnection* connection = m_session.connection();
    if (!connection)
        return;
    const kv3::StoreResult<std::optional<QJsonObject>> tile = read(*connection);
    if (!tile) {
        m_session.report(tile.error());
        return;
    }
    if (!tile.value())
        return;
    QJsonObject shown = *tile.value();
    if (warnings == WarningsOfStation::ReadAgain)
        m_warnings.forget(shown.value(QStringLiteral("station")).toString());
    if (auto error = m_warnings.mark(*connection, shown)) {
        m_session.report(*error);
        return;
    }
    pushToAll(streamEvent("tile", shown));
}

void BoardServer::checkSilence()
{
    kv3::LineConnection* connection = m_session.connection();
    if (!connection)
        return;
    const kv3::StoreResult<QStringList> silent = silentStations(*connection, m_silentAfter);
    if (!silent) {
        m_session.report(silent.error());
        return;
    }
    // Each station once as it falls silent; one heard again says so by its heartbeat.
    const QSet<QString> now(silent.value().cbegin(), silent.value().cend());
    for (const QString& station : silent.value()) {
        if (!m_silent.contains(station))
            pushStation(station);
    }
    m_silent = now;
}

void BoardServer::pushToAll(const QByteArray& message)
{
    for (const auto& stream : m_streams)
        stream->responder.writeBody(message);
}

} // namespace board
